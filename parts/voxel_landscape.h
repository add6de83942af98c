// The sixth effect: a low flight over hills and lakes, drawn column by
// column by marching a ray over the plasma's height map (Table6) and taking
// the colour from its relief (Table5). The camera turns, drifts, sways,
// bobs and banks; far terrain fades to black. Red land, blue water, flashed
// on the beats, and a flickering machine name in the corner on half of the
// rows. The glyph mask that it leaves in PageB is what the breathing tube
// writes its texts with.
#pragma once

#include <cstdint>

#include "gfx/page.h"

constexpr int LandscapeColumns = 320;
// Samples per column.
constexpr int MarchSteps = 169;

// The distance step of each column, 64 cos of its angle from the middle:
// 64 at column 159, 48 at column 0, 47 at column 319. Built by the set-up.
extern std::int16_t ColumnStep[LandscapeColumns];
// The bank: the row offset of each column, rebuilt every frame.
extern std::int16_t ColumnBank[LandscapeColumns];

void VoxelLandscape(std::int16_t endPosition);

// The set-up before the first frame: timer rate 60 and Ticks 0, the glyph
// mask in PageB, the red ramp at 0 and the blue ramp at 127 (over the red
// one's last entry) read into SavedPalette, Table5 into PageC, Table6 into
// TexPage, and ColumnStep.
void SetUpVoxelLandscape();

// One frame into PageD, the Screen and the palette, from Ticks and the
// music row.
void VoxelLandscapeFrame();

// ColumnStep[x] = |Round(64 SinTable[Round(1.5 (x - 159) + 2560) rem 2048])|.
void BuildColumnSteps();

// The camera from one reading of Ticks each. Height 75 .. 135.
std::int16_t CameraHeight(std::uint32_t t);
// The view direction, 0 .. 2047 a turn.
std::uint16_t ViewDirection(std::uint32_t t);
// The map column and row in 1/128 cells: Round(4096 cos(pi t / 127)) and
// 128 t, both in 16 bits.
std::uint16_t CameraColumn(std::uint32_t t);
std::uint16_t CameraRow(std::uint32_t t);

// The bank of column x: Round((x - 159) SinTable[8 t rem 2048]) divided by 8
// rounding down, -20 .. 20.
std::int16_t BankRows(int x, std::uint32_t t);
// ColumnBank for every column, each from a fresh reading of Ticks.
void BuildBank();

// Where the rays start and what they add to the screen's rows.
struct LandscapeView {
    std::int16_t height;  // camera height
    std::uint16_t direction;  // view direction
    std::uint16_t column, row;  // camera position on the map
};

// The two maps as the march reads them: each cell's height in the low
// byte and its colour in the high one, so that a sample reads both in one
// place; and what the perspective of each column's steps adds and divides
// by, from ColumnStep as it is when they are merged. Made once for an
// effect, as its maps and steps stay as they are.
struct TerrainMap {
    alignas(16) std::uint16_t cells[PageBytes];
    // For the distance dist = 1 + s step of each column's step s, the rise
    // toward the horizon 2 (dist >> 6) and 32 / ((dist >> 7) + 10), rounded
    // up. By thirty-two columns, then by step; within a step the columns
    // 0-3, 8-11, 16-19, 24-27, 4-7, 12-15, 20-23 and 28-31 of the
    // thirty-two.
    alignas(64) float rises[LandscapeColumns * MarchSteps];
    alignas(64) float reciprocals[LandscapeColumns * MarchSteps];
};
// Takes ColumnStep as it is, which must be under 16384.
void MergeTerrain(TerrainMap& map, const Page& heights, const Page& colours);

// The terrain into frame, front to back, column by column: heights from
// the height map, colours from the colour map (both 256 x 256), the rows
// of each column shifted by bank. Only the pixels that the terrain covers
// are written; row 0 never is. Sixteen columns side by side where the
// processor has SSE2 (in two registers, or in one with AVX2, which also
// leaves out the samples that draw nothing before placing their rows; so
// does the browser's wasm), thirty-two with AVX-512; the same bytes as the
// plain form (with ColumnStep as the map took it).
void MarchTerrain(Page& frame, const TerrainMap& map, const LandscapeView& view, const std::int16_t* bank);
// The same from the two maps, merged for this one call.
void MarchColumns(Page& frame, const Page& heights, const Page& colours, const LandscapeView& view,
                  const std::int16_t* bank);
// One column and one sample at a time, with integer division.
void MarchColumnsPlain(Page& frame, const Page& heights, const Page& colours, const LandscapeView& view,
                       const std::int16_t* bank);
