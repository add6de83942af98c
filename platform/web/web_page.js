// The page's side of the web backends (web_page.h), linked into the program
// with --js-library. The page (page/page.js) provides DemoPage: the canvas,
// the text screen, and the sound output.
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

  web_show_paused: function (paused) {
    DemoPage.showPaused(paused !== 0);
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

  web_audio_open: function (rate, channels) {
    return Asyncify.handleSleep(function (wakeUp) {
      DemoPage.audio.open(rate, channels).then(function (opened) {
        DemoPage.resume(function () { wakeUp(opened ? 1 : 0); });
      });
    });
  },

  web_audio_reason: function (into, size) {
    stringToUTF8(DemoPage.audio.reason, into, size);
  },

  web_audio_write: function (samples, frames) {
    DemoPage.audio.write(HEAP16.slice(samples >> 1, (samples >> 1) + frames * DemoPage.audio.channels));
  },

  web_audio_pause: function (paused) {
    DemoPage.audio.pause(paused !== 0);
  },

  web_audio_played_frames: function () {
    return DemoPage.audio.playedFrames();
  },

  web_audio_heard_frames: function () {
    return DemoPage.audio.heardFrames();
  },

  web_audio_close: function () {
    DemoPage.audio.close();
  },
});
