// The fourth effect: a tunnel seen head-on, sixteen coloured sectors around
// the screen centre, each shaded from black through its colour to near white
// with depth, and a bright core whose rim wobbles in a wave that runs around
// the centre. The colours drift between two palettes and the whole picture
// pulses in brightness. It leaves WaveTable as its last frame built it: the
// diamond tunnel starts from there.
#pragma once

#include <cstdint>

#include "gfx/page.h"
#include "gfx/palette.h"

// The second palette (groups in rising order) and the per-frame blend of
// SavedPalette with it.
extern std::uint8_t SectorPalB[PaletteBytes];
extern std::uint8_t SectorPalC[PaletteBytes];

void SectorTunnel(std::int16_t endPosition);

// What a run sets up after its timer: the shade table in TexPage, the two
// palettes (SavedPalette, then SectorPalB, each through the display),
// Table3 into PageC and Table2 into PageB.
void PrepareSectorTunnel();

// One frame into PageD, the Screen and the palette, from Ticks.
void SectorTunnelFrame();

// Rows 0 .. 127: (column AND 240) + a shade rising with the row, 0 .. 15,
// with Random(3) - 1 of noise drawn per entry, rows first; rows 128 .. 255: 0.
void BuildSectorShades(Page& shades);

// The 256 display entries as sixteen groups of sixteen, one by one, each
// group a ramp from black to its base colour and on toward (56, 56, 56).
// Group i has red step * i, green 63 - step * i, blue Round(30 sin(pi i /
// blueDivisor) + 31); reversed puts it at entries (15 - i) * 16 onward,
// otherwise at i * 16 onward.
void SetSectorGroups(std::int32_t redStep, std::int32_t greenStep, std::int32_t blueDivisor, bool reversed);

// The frame's values, each from one reading of Ticks (two for the brightness).
// The wave's shape, 1 .. 11 and 0 .. 8.
std::int32_t SectorWaveA(std::uint32_t t);
std::int32_t SectorWaveB(std::uint32_t t);
// The depth's move in and out, -15 .. -5.
std::int32_t SectorDepthShift(std::uint32_t t);
// The wave's turn around the centre.
std::uint8_t SectorWaveTurn(std::uint32_t t);
// The weight of SavedPalette in the blend, 1 .. 63 (of 64).
std::uint16_t SectorBlendWeight(std::uint32_t t);
// The pulse, 44 .. 68: Round(8 cos(pi t / 63)) + 56 + Round(4 sin(pi t / 32)).
std::uint16_t SectorBrightness(std::uint32_t cosTicks, std::uint32_t sinTicks);

// WaveTable[k] = byte Round(-|a cos(pi k / 64) + 3| - |b sin(pi k / 32)| -
// |2 sin(pi k / 16)|).
void BuildSectorWave(std::int32_t a, std::int32_t b);

// frame[o] for o = 63999 down to 1: the shade at row byte (depth + WaveTable
// [byte (angle + turn)] + shift), column angle. Offset 0 keeps its byte.
void DrawSectors(Page& frame, const Page& angles, const Page& depths, const Page& shades, std::int32_t shift,
                 std::uint8_t turn);
