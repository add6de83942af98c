// The program's icon as drawn at build time (tools/icon): 128 x 128 pixels
// of 0x00RRGGBB, row by row, the same as the installed demo.png.
#pragma once

#include <cstdint>

constexpr int ProgramIconSide = 128;
extern const std::uint32_t ProgramIconPixels[ProgramIconSide * ProgramIconSide];
