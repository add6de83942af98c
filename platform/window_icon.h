// The picture that the window system shows for the program (the window's
// icon, the task bar's): set once at start, used by whatever window opens.
#pragma once

#include <cstdint>

// pixels: side x side of 0x00RRGGBB, row by row; kept, not copied.
void SetWindowIcon(const std::uint32_t* pixels, int side);
// nullptr until set.
const std::uint32_t* WindowIcon(int& side);
