// The page's side of the web backends (web_page.h), linked into the program
// with --js-library. The page (page/page.js) provides DemoPage: the canvas,
// the text screen, the song player and the sound output.
mergeInto(LibraryManager.library, {
  web_show_frame: function (pixels) {
    DemoPage.showFrame(HEAPU32.subarray(pixels >> 2, (pixels >> 2) + 64000));
  },

  web_show_picture: function (pixels, width, height) {
    DemoPage.showPicture(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
  },

  web_display_width: function () {
    return DemoPage.displaySize().width;
  },

  web_display_height: function () {
    return DemoPage.displaySize().height;
  },

  web_show_canvas: function (shown) {
    DemoPage.showCanvas(shown !== 0);
  },

  web_refresh_hz: function () {
    return DemoPage.refreshHz;
  },

  web_yield: function (untilAnimationFrame) {
    return Asyncify.handleSleep(function (wakeUp) {
      DemoPage.yieldTurn(untilAnimationFrame !== 0, wakeUp);
    });
  },

  web_wait_for_key: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      DemoPage.waitForKey(ms, wakeUp);
    });
  },

  web_show_console: function (text, column, row) {
    DemoPage.showConsole(UTF8ToString(text), column, row);
  },

  web_now_ms: function () {
    return performance.now();
  },

  web_song_load: function (bytes, size) {
    return DemoPage.song.load(HEAPU8.slice(bytes, bytes + size)) ? 1 : 0;
  },

  web_song_restart: function () {
    DemoPage.song.restart();
  },

  web_song_seek: function (order, row) {
    DemoPage.song.seek(order, row);
  },

  web_song_render: function (frames, rate, channels, samples) {
    const rendered = DemoPage.song.renderInterleaved(frames, rate, channels);
    if (samples !== 0) HEAP16.set(rendered, samples >> 1);
  },

  web_song_order: function () {
    return DemoPage.song.order();
  },

  web_song_row: function () {
    return DemoPage.song.row();
  },

  web_song_wraps: function () {
    return DemoPage.song.wraps();
  },

  web_song_free: function () {
    DemoPage.song.free();
  },

  web_audio_open: function (rate) {
    return Asyncify.handleSleep(function (wakeUp) {
      DemoPage.audio.open(rate).then(function (opened) {
        DemoPage.resume(function () { wakeUp(opened ? 1 : 0); });
      });
    });
  },

  web_audio_reason: function (into, size) {
    stringToUTF8(DemoPage.audio.reason, into, size);
  },

  web_audio_play: function (bytes, size, order, row) {
    DemoPage.audio.play(HEAPU8.slice(bytes, bytes + size), order, row);
  },

  web_audio_heard_frames: function () {
    return DemoPage.audio.heardFrames();
  },

  web_audio_stop: function () {
    DemoPage.audio.stop();
  },

  web_audio_close: function () {
    DemoPage.audio.close();
  },
});
