// The eighth effect: a tunnel seen head-on, textured with the folded
// diagonal stripes of Table8, streaming along the tunnel and swinging around
// the centre. A wave over the angle bends every pixel's depth and changes
// its shape every 256 ticks; a bowl darkens the edges. The texel's top bit
// picks the green ramp or the red one, and the palette flashes on the beats
// like the voxel landscape's. For its first 256 ticks it reads WaveTable as
// the sector tunnel left it.
#pragma once

#include <cstdint>

#include "gfx/page.h"

void DiamondTunnel(std::int16_t endPosition);

// The set-up before the first frame: Ticks 0 and timer rate 40, the green
// ramp at 0 and the red one at 128 read into SavedPalette, Table8 into
// TexPage, Table9 into PageA, Table10 into PageC, Table11 into PageB, and
// PageD cleared.
void SetUpDiamondTunnel();

// One frame straight into the Screen and the palette, from Ticks and the
// music row.
void DiamondTunnelFrame();

// The frame's values, each from one reading of Ticks.
// The texture's column offset: byte Round(100 cos(pi t / 510)).
std::uint8_t DiamondSwing(std::uint32_t t);
// The wave's phase, 0 .. 383: (t div 2) rem 384; each third is one shape.
std::uint16_t DiamondWavePhase(std::uint32_t t);
// The wave's amplitude, -40 .. 40: Round(40 sin(pi t / 128)).
std::int32_t DiamondWaveAmplitude(std::uint32_t t);
// The texture's row offset: t mod 256.
std::uint8_t DiamondStream(std::uint32_t t);

// WaveTable[i] for i = 0 .. 255 from c(k) = cos(pi (swing + i) / k), by the
// phase (below 128, below 256, from 256 on) and the amplitude's sign:
//   amplitude > 0:  2 a c(42.5),  |2 a c(42.5)|,  -|a c(32)|
//   amplitude <= 0: a c(16),      a c(32),        2 a c(64)
// each rounded and taken as a byte.
void BuildDiamondWave(std::int32_t amplitude, std::uint16_t phase, std::uint8_t swing);

// screen[o] for o = 63996 down to 1: the texel t at row byte (WaveTable[a] +
// depth + stream) plus the carry of a + swing, column byte (a + swing), a
// the angle; then (t mod 128) - bowl div 2, held to 0 .. 127, plus t's top
// bit. Offsets 0 and 63997 .. 63999 keep their bytes.
void DrawDiamonds(std::uint8_t* screen, const Page& angles, const Page& depths, const Page& bowl, const Page& texture,
                  std::uint8_t swing, std::uint8_t stream);
