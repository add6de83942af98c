// The 320 x 200 indexed display with its 6-bit palette.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/screen_size.h"

// The frame that is shown through the palette; callers write it directly.
extern std::uint8_t Screen[ScreenBytes];

// Graphics mode opens the window (if there is one) and clears Screen to 0.
void SetGraphicsMode();
// Text mode closes the window and clears the text console.
void SetTextMode();
bool InGraphicsMode();

// Of each component set, only the low 6 bits count: they are what the
// display shows and what GetColour reads back.
void SetColour(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Entries first .. first + count - 1 (at most 256 - first) from rgb, three
// bytes an entry, each as SetColour writes it.
void SetColours(std::uint8_t first, int count, const std::uint8_t* rgb);
struct Colour {
    std::uint8_t r, g, b;
};
Colour GetColour(std::uint8_t index);

// Shows Screen through the palette: converts it once, hands it to the video
// output, to the frame watchers (platform/frame_watch.h) and to the
// recording. The common frame loop calls it once per frame; with the
// virtual clock it is also what advances time.
void Present();

// Frames the video output drew whole since the start, for an output that
// may skip frames (the terminal draws only the newest); nothing for one that
// draws every frame it is shown.
std::optional<std::uint64_t> VideoFramesDrawn();

// Screen converted through the palette into 0x00RRGGBB pixels, exactly as
// Present hands them to the window without --gentle (6-bit c becomes
// (c << 2) | (c >> 4)).
void ConvertScreen(std::uint32_t* pixels);
// --gentle: from now on the frames are shown with their flashes softened
// (platform/gentle_flashes.h): the same pictures and timing, the mean
// luminance held to a pace that viewers sensitive to flashing light can
// take. The indices and palette that the effects set are as they were.
void ShowFlashesGently(bool gentle);
std::uint8_t ExpandComponent(std::uint8_t component);
