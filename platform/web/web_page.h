// What the page does for the web backends (web_page.js). Only
// platform/web/*.cpp include this.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_WEB
#error "platform/web/ is the page's own: other code includes the headers at platform/'s top"
#endif

#include <cstdint>

extern "C" {
// Draws a 320 x 200 frame of 0x00RRGGBB pixels on the canvas.
void web_show_frame(const std::uint32_t* pixels);
// Shows a picture of width x height pixels of R, G, B, A bytes on the
// canvas as it is, the canvas made that size.
void web_show_picture(const std::uint32_t* pixels, int width, int height);
// The canvas's size on the display, in the display's pixels.
int web_display_width();
int web_display_height();
void web_show_canvas(int shown);
// How often the page's animation frames come, measured; 0 when unknown.
int web_refresh_hz();
// Hands the browser its turn: until the next animation frame when wanted
// (a present: at the display's rate), else at once.
void web_yield(int untilAnimationFrame);
// Waits for a key press or for ms milliseconds, whichever comes first.
void web_wait_for_key(int ms);
// The text screen: rows of UTF-8, '\n' between them, and the cursor's cell.
void web_show_console(const char* text, int column, int row);
double web_now_ms();

// The music: libopenmpt in the page, for the song's position. Loads the
// module from bytes (false when libopenmpt cannot read it), renders and
// drops frames at the rate (into samples, interleaved signed 16-bit, when
// not null), and tells the position reached and how often the song ended
// and started again.
int web_song_load(const std::uint8_t* bytes, int size);
void web_song_restart();
void web_song_seek(int order, int row);
void web_song_render(int frames, int rate, int channels, std::int16_t* samples);
int web_song_order();
int web_song_row();
int web_song_wraps();
void web_song_free();

// The sound output: an AudioWorklet that plays the same module with the
// same settings from a sample frame known in advance, from order and row. Open: 1 when the
// output runs, else 0 with the browser's reason, which web_audio_reason
// writes into a buffer of size bytes as a C string.
int web_audio_open(int rate);
void web_audio_reason(char* into, int size);
void web_audio_play(const std::uint8_t* bytes, int size, int order, int row);
// Frames of the song heard so far (0 before it starts).
double web_audio_heard_frames();
void web_audio_stop();
// Closes the output; nothing when none is open.
void web_audio_close();
}
