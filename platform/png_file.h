// PNG pictures from 0x00RRGGBB pixels, row by row.
#pragma once

#include <cstdint>

// Writes width x height pixels as an 8-bit RGB PNG into the open file fd and
// closes it. False when the writing failed.
bool WritePngFile(int fd, const std::uint32_t* pixels, int width, int height);
