// Angle look-ups and the rotation matrix that the scene builder turns
// objects and their normals with. Angles are unsigned 16-bit, 65536 units to
// a turn; the table has 2048 steps to a turn, so the low five bits of an
// angle are dropped.
#pragma once

#include <cstdint>

#include "engine/engine_settings.h"

// S(a): the sine of the angle.
inline float AngleSin(std::uint16_t a)
{
    return SinTable[a >> 5];
}
// K(a): the sine a quarter turn back, which is minus the cosine.
inline float AngleNegCos(std::uint16_t a)
{
    return SinTable[static_cast<std::uint16_t>(a - 16384) >> 5];
}

// Rows of single-precision entries, each computed in extended precision.
struct Rotation {
    float m[3][3];
};

// The turn by alpha, beta and gamma: rows one and two give the screen
// directions, row three the depth.
Rotation MakeRotation(std::uint16_t alpha, std::uint16_t beta, std::uint16_t gamma);
