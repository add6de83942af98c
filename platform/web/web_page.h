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
// The page says whether the show is paused (F9).
void web_show_paused(int paused);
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

// The sound output: an AudioWorklet at the kit's rate, fed with the kit's
// mix. Open: 1 when the output runs, else 0 with the browser's reason,
// which web_audio_reason writes into a buffer of size bytes as a C string.
int web_audio_open(int rate, int channels);
void web_audio_reason(char* into, int size);
// Gives the worklet the next frames (interleaved signed 16-bit, the
// channels of the open): it plays them after those given before.
void web_audio_write(const std::int16_t* samples, int frames);
// Paused, the worklet plays silence and keeps what it was given.
void web_audio_pause(int paused);
// Of the frames given: how many the worklet has taken by now, and how many
// of those have been heard (what the output's latency still holds back is
// not).
double web_audio_played_frames();
double web_audio_heard_frames();
// Closes the output; nothing when none is open.
void web_audio_close();
}
