// The last effect: the 3D object turning and swinging towards and away from
// the viewer, wrapped in a bump-lit relief: every frame a light map slides
// across the glowing group name of Table12, and the lit texture is fixed on
// the object by its normals. The palette flashes on the rows of the music's
// patterns, and the frame is softened on its way to the screen. It runs
// until the song wraps, then releases the object.
#pragma once

#include <cstdint>

#include "gfx/page.h"

// endPosition is not used: the song's wrap ends the effect.
void BumpObject(std::int16_t endPosition);

// The set-up before the first frame: Ticks 0 at rate 80, Table12 into
// PageC, the blurred light map in TexPage, the red ramp as SavedPalette,
// only faces with a negative cross product and no closer than depth key
// -50 shown, PageB and the Screen black.
void PrepareBumpObject();

// One frame into PageD, PageB, the Screen and the palette, from Ticks and
// the music's row.
void BumpObjectFrame();

// The frame's values.
// The light's place: 128 - Round(140 sin(pi t / 428)) and
// 128 - Round(140 cos(pi t / 400)).
std::int32_t LightColumn(std::uint32_t t);
std::int32_t LightRow(std::uint32_t t);
// The swings of the first two angles: Round(340 cos(pi t / 256)) and
// Round(340 cos(pi t / 412)).
std::int32_t SwingP(std::uint32_t t);
std::int32_t SwingQ(std::uint32_t t);
// The object's depth offset: Round(20 sin(pi t / 128)) - 50.
std::int16_t ObjectDepth(std::uint32_t t);

// lit[o] for o = 65535 .. 1: the light map's byte at the relief's slopes
// around o (differences of the neighbours left and right, above and below,
// 8-bit) moved by the light's place; everything wraps at 65536.
void BumpLight(Page& lit, const Page& relief, const Page& light, std::int32_t column, std::int32_t row);
// The same one offset at a time, the form the faster one must match.
void BumpLightScalar(Page& lit, const Page& relief, const Page& light, std::int32_t column, std::int32_t row);
// The relief's part of each lit byte's offset into the light map, o + 256
// dy + dx modulo 65536, for o = 0 .. 65535: the same while the relief is.
void MakeReliefOffsets(const Page& relief, std::uint16_t* offsets);
// The light map's bytes twice over, 2 * PageBytes of them.
void RepeatLightMap(const Page& light, std::uint8_t* twice);
// BumpLight from the offsets of its relief, with lit apart from the relief
// and the light map: the same bytes, the slopes not worked out again.
// lightTwice, if not null, holds the light map repeated (RepeatLightMap),
// read in its place where lit lies apart from both. litCopy, if not null
// and apart from lit, receives lit's bytes 1 .. 65535 as well.
void BumpLightFromOffsets(Page& lit, const std::uint16_t* offsets, const Page& light, std::int32_t column,
                          std::int32_t row, const std::uint8_t* lightTwice = nullptr, std::uint8_t* litCopy = nullptr);
