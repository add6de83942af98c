// Writing an 8-bit, one-plane PCX picture (version 5) with a 256-colour
// palette, run-length coded the standard way: runs of at most 63 that never
// cross a scan line, and bytes of 192 or more always written as a run.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using PcxPalette = std::array<std::uint8_t, 768>;  // r, g, b, 8 bits each

// pixels holds width x height bytes, row by row; width must be even, as
// PCX scan lines are.
std::vector<std::uint8_t> EncodePcx(const std::vector<std::uint8_t>& pixels, int width, int height,
                                    const PcxPalette& palette);

// The 16 colours of the VGA text screen in entries 0 to 15 (0 black,
// 15 white), the rest black.
PcxPalette VgaTextPalette();
