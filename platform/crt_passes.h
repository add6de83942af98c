// The monitor's pass over every output pixel, in a plain form and in SSE2
// and AVX2 forms that give the same bytes: the blend of the two scanlines
// nearest an output pixel, through the phosphor mask. Pixels are
// 0x00RRGGBB; the fourth byte stays zero.
#pragma once

#include <cstdint>

#include "platform/crt_monitor.h"

// Pixels that a blend with overrun may read and write past its count.
constexpr int CrtOverrun = 8;

// The weights of the two scanlines at an output row (out of 65536, all four
// together at most 65535): for any light, and more for bright light, whose
// beam is wider.
struct CrtBeam {
    std::uint16_t upper, lower, upperBright, lowerBright;
};

// dst = (a x (upper + a / 256 x upperBright) + b x (lower + b / 256 x
// lowerBright)) / 65536 per component, each product rounded down, the sum
// rounded; then each component times its mask factor / 256 (four factors a pixel in
// byte order: blue, green, red, zero; each at most 256), rounded. With
// overrun the vector forms may also read and write up to CrtOverrun pixels
// past count, for a caller that writes those later.
void BlendScanlines(CrtKernel kernel, const std::uint32_t* a, const std::uint32_t* b, CrtBeam beam,
                    const std::uint16_t* mask, std::uint32_t* dst, int count, bool overrun);
