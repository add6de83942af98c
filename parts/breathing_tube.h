// The seventh effect: the twisting tube's sibling with sixteen points a
// ring and rings 600 apart, every point breathing between one and two times
// its radius. It rolls four times as fast and tilts much more; the green
// ramp dims over each pattern, and a short text at the bottom left changes
// with the music row. The texts are written with the glyph mask that the
// voxel landscape leaves in PageB.
#pragma once

#include <cstdint>
#include <string_view>

#include "parts/tube_geometry.h"

constexpr int BreathSegments = 16;

// The texts by music row: entry k while Round(row / 6.4) = k.
constexpr int RowTextCount = 11;
extern const std::string_view RowTexts[RowTextCount];

// What the set-up and each frame leave: the ring circle, the sway of each
// ring, the tumble and the projected points V[m][n].
extern std::int16_t BreathCircle[RingCircleEntries];
extern std::int16_t BreathSway[TubeRings];
extern TubeMatrix BreathMatrix;
extern TubeVertex BreathPoints[BreathSegments][TubeRings];

void BreathingTube(std::int16_t endPosition);

// The set-up before the first frame: the Screen cleared, timer rate 20 and
// Ticks 0, Table7 into TexPage, the green ramp at 0, the ring circle, and
// the display palette read into SavedPalette. PageB is left as it is.
void SetUpBreathingTube();

// One frame into PageD, PageC, the Screen and the palette, from Ticks and
// the music row.
void BreathingTubeFrame();

// The frame's values, each from one reading of Ticks: the roll 32 t and the
// tilt Round(3512 cos(pi t / 2024)) as 16-bit angles (the other tilt is the
// twisting tube's), and the rings' slide Z = 4 t rem 600 with its step
// count q = 4 t div 600 (4 t in 32 bits).
std::uint16_t BreathRoll(std::uint32_t t);
std::uint16_t BreathTilt(std::uint32_t t);
std::int16_t BreathSlide(std::uint32_t t);
std::uint32_t BreathRingStep(std::uint32_t t);

// The palette's scale on a music row: 63 - (2 row) div 3, 63 at row 0 and
// 21 at row 63.
std::uint16_t BreathBrightness(std::uint8_t row);

// The entry of RowTexts shown on a music row (0 .. 63), Round(row / 6.4):
// rows 16 and 48 fall exactly halfway and go to the even entries 2 and 8.
int RowTextIndex(std::uint8_t row);

// A base coordinate breathing: Round(base (1.5 + SinTable[2 phase rem 2048]
// / 2)), 1 to 2 times base, with 2 phase in 32 bits.
std::int16_t Breathe(std::int16_t base, std::uint32_t phase);

// BreathPoints from the sway, the tumble and the slide: segment m of ring n
// at x0 = sway[n] + R[16 m mod 256], y0 = R[(16 m + 64) mod 256], z = (n -
// 4) 600 + slide (16 bits); x0 breathes with the phase 4 m + 15 n + T and y0
// with 4 m + 25 n + T, Ticks read afresh for each.
void ProjectBreathingTube(std::int16_t slide);
