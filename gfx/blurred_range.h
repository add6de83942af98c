// The offsets that the picture blurs write, walking downwards: row 1,
// column 1 to row 199, column 0.
#pragma once

#include <cstdint>

constexpr std::uint32_t FirstBlurred = 321;
constexpr std::uint32_t LastBlurred = 63680;
