// The second effect: the group name as a soft blue glow that zooms about the
// screen centre, jumping larger on every fourth row of the music, in front
// of a head-on tunnel of warm wavering rings. The preparation runs once
// before the three runs and leaves the pages, the ring texture and the
// saved palette that every run reads.
#pragma once

#include <cstdint>

#include "gfx/page.h"

// PageC: the logo (0 transparent, 129 .. 255 the glow) drawn with the font
// in PageD; PageA: Table1; PageB: Table2; TexPage: the ring texture;
// SavedPalette: the warm ramp at 0, the blue ramp at 128.
void PrepareLogoZoom();

void LogoZoom(std::int16_t endPosition);

// One frame into PageD, the Screen and the palette, from Ticks and the
// music row.
void LogoZoomFrame();

// The frame's values, each from one reading of Ticks (two for the scale).
// The white fade's add while it is above 0: 63 - t as a signed 16-bit value.
std::int16_t LogoFadeAdd(std::uint32_t t);
// The breathing brightness, 44 .. 68: 56 + Round(8 cos(pi t / 63)) +
// Round(4 sin(pi t / 32)).
std::uint16_t LogoBreathingScale(std::uint32_t cosTicks, std::uint32_t sinTicks);
// The zoom width off the beat, 130 .. 270.
std::int32_t LogoZoomWidth(std::uint32_t t);
// The shape of the ring wave, 2 .. 12 and 1 .. 5.
std::int32_t LogoWaveA(std::uint32_t t);
std::int32_t LogoWaveB(std::uint32_t t);
// The rings' move in and out, the turn of their noise, the turn of the wave.
std::uint8_t LogoRingShift(std::uint32_t t);
std::uint8_t LogoRingTurn(std::uint32_t t);
std::uint8_t LogoWaveTurn(std::uint32_t t);

// The zoom step from the width and the two readings of the music row: on a
// row that is a multiple of 4 the width is 74.
std::uint16_t LogoZoomStep(std::int32_t width, std::uint8_t firstRow, std::uint8_t secondRow);

// The logo page magnified 64 / step about the centre into frame, four
// pixels from each source position; what it does not reach keeps its bytes.
void ZoomLogo(const Page& logo, Page& frame, std::uint16_t step);
// The same one pixel at a time, the form the faster one must match.
void ZoomLogoPlain(const Page& logo, Page& frame, std::uint16_t step);

// WaveTable from the two shape values: all entries 0 .. -19.
void BuildLogoRingWave(std::int32_t a, std::int32_t b);

// The rings into every 0 byte of frame from offset 63999 down to 1, from the
// angle map, the distance map, WaveTable and the ring texture.
void DrawLogoRings(Page& frame, const Page& angles, const Page& distances, const Page& texture, std::uint8_t shift,
                   std::uint8_t turn, std::uint8_t waveTurn);
