// Textures that depend only on the distance from the centre of a 256 x 256
// buffer: a bright spot and four radial profiles, each with optional noise
// (Random(noise) added per value) and a base added last. One value is
// computed per (column i, row j) of the upper-left quarter, i, j = 0 .. 128,
// at the distance from (127, 127), and mirrored into the four quarters.
#pragma once

#include <cstdint>

#include "gfx/page.h"

// 128 - distance, held to 0 .. 127 after the noise, then the base added
// (8-bit); a result of 0 becomes 1, so the spot never leaves a hole.
void MakeSpotTexture(Page& buffer, std::uint8_t base, std::uint8_t noise);

// kind 0: 63 - distance / 2; 1: 127 - 127 sin(pi distance / 256);
// 2: 15 - d / 4 below 32, 7 up to 63, 15 - d / 8 beyond (d held to 127);
// 3: as 2 with 36 in place of 32. Other kinds give the noise and base alone.
// Held to 0 .. 127 after the noise, then the base added (8-bit).
void MakeRadialTexture(Page& buffer, std::uint8_t base, std::uint8_t noise, std::uint8_t kind);
