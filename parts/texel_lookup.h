// The lookup that the head-on tunnels share: every pixel's texel from its
// angle and its depth in two fixed maps, where all the frame's motion is a
// row shift per angle and one column shift.
#pragma once

#include <cstdint>

// The frame's shifts: the texel row of angle a and depth d is byte (d +
// row[a]), its column byte (a + column); a carry of a + column into the row
// is the caller's to fold into row[a].
struct TexelShifts {
    std::uint8_t row[256];
    std::uint8_t column;
};

// out[k] = texture[256 * byte (depths[k] + shifts.row[angles[k]]) +
// byte (angles[k] + shifts.column)] for k = 0 .. count - 1. out lies apart
// from the maps, or is one of them: each pixel reads only its own bytes.
void LookUpTexels(std::uint8_t* out, const std::uint8_t* angles, const std::uint8_t* depths, std::uint32_t count,
                  const TexelShifts& shifts, const std::uint8_t* texture);
// The same one pixel at a time, the form the faster one must match.
void LookUpTexelsPlain(std::uint8_t* out, const std::uint8_t* angles, const std::uint8_t* depths, std::uint32_t count,
                       const TexelShifts& shifts, const std::uint8_t* texture);
