// The fifth effect: a flight through a tube of fifteen rings of 32 points,
// every quad carrying the whole noise texture (Table7). The rings slide
// away and wrap, the centre line sways in a travelling wave, the tube rolls
// with a slight tumble and a fog darkens its far half. The group name glows
// at the bottom, and the blue ramp dims over each pattern of the music.
#pragma once

#include <cstdint>

#include "parts/tube_geometry.h"

constexpr int TwistSegments = 32;

// What the set-up and each frame leave: the ring circle, the sway of each
// ring, the tumble and the projected points V[m][n].
extern std::int16_t TwistCircle[RingCircleEntries];
extern std::int16_t TwistSway[TubeRings];
extern TubeMatrix TwistMatrix;
extern TubeVertex TwistPoints[TwistSegments][TubeRings];

void TwistingTube(std::int16_t endPosition);

// The set-up before the first frame: the Screen cleared, timer rate 10 and
// Ticks 0, Table7 into TexPage, the font image into PageB made a soft glyph
// mask (non-zero bytes at offsets 1 .. 64000 become 127, then the 8-sample
// blur), the blue ramp at 0 and the ring circle, and the display palette
// read into SavedPalette.
void SetUpTwistingTube();

// One frame into PageD, PageC, the Screen and the palette, from Ticks and
// the music row.
void TwistingTubeFrame();

// The frame's values, each from one reading of Ticks: the roll 8 T, the
// tilts Round(512 cos(pi T / 256)) and Round(900 sin(pi T / 512)) as 16-bit
// angles, and the rings' slide Z = 4 T rem 800 with its step count q =
// 4 T div 800 (4 T in 32 bits).
std::uint16_t TwistRoll(std::uint32_t t);
std::uint16_t TwistTilt(std::uint32_t t);
std::uint16_t TwistTumble(std::uint32_t t);
std::int16_t TwistSlide(std::uint32_t t);
std::uint32_t TwistRingStep(std::uint32_t t);

// TwistPoints from the sway, the tumble and the slide: segment m of ring n
// at x = sway[n] + R[8 m mod 256], y = R[(8 m + 64) mod 256], z = (n - 4)
// 800 + slide, all in 16 bits.
void ProjectTwistingTube(std::int16_t slide);
