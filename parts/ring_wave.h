// The wave that the logo zoom's rings and the sector tunnel share: a shape
// over the 256 angles, rebuilt every frame from two integers.
#pragma once

#include <cstdint>

// WaveTable[k] = byte Round(-|a cos(pi k / 64) + 3| - |b sin(pi k / 32)| -
// |2 sin(pi k / 16)|), the three sines taken in extended precision.
void BuildRingWave(std::int32_t a, std::int32_t b);
