// The landscape's perspective division, four samples at a time in single
// precision, with the bytes of the integer division.
//
// Why it is exact: for integers n and d with |n| < 2^23 and 1 <= d < 2^24
// both convert to float without loss, and the quotient rounds correctly,
// so it is off from n / d by at most |n / d| 2^-24 < 1 / (2 d). When n / d
// is an integer that is representable and comes out exact; otherwise n / d
// lies at least 1 / d from the integers on either side, and the rounded
// quotient stays between them. Truncating it then gives the integer
// division's result, toward zero, for either sign.
//
// The same from a multiply by 1 / d rounded up to a float, r = (1 + e) / d
// with 0 <= e < 2^-23, while 3 |n| + d < 2^24: take n >= 0 (the other sign
// is its mirror) and k = floor(n / d). Then n r >= n / d >= k, and the
// rounding keeps the product at or above k, which is a float. And n / d <=
// k + 1 - 1 / d, so n r stays below k + 1 by more than (1 - n 2^-23) / d,
// which is more than half the float step below k + 1 (at most (n + d)
// 2^-24 / d): the rounded product stays below k + 1. Scaling r and n by
// inverse powers of 2 leaves the product as it is.
#pragma once

#include <cmath>
#include <cstdint>

// 1 / d rounded up to a float, for 1 <= d < 2^24.
inline float RoundedUpReciprocal(std::int32_t d)
{
    float r = static_cast<float>(1.0 / d);
    // Exact in double: 24 bits by at most 24.
    if (static_cast<double>(r) * d < 1.0) r = std::nextafter(r, 2.0f);
    return r;
}

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// The float lanes truncated toward zero, for values under 2^22 either way.
inline __m128i TruncatedLanes(__m128 v)
{
#if defined(__wasm_simd128__)
    // The browser's SSE2 truncation goes lane by lane through the C
    // library, and wasm's own saturating one is a sequence of fixes for
    // lanes out of range. Truncated in float, a lane plus 1.5 2^23 lies
    // where the float step is 1, so its bits are those of 1.5 2^23 plus
    // the integer.
    const v128_t magic = wasm_f32x4_splat(12582912.0f);
    return static_cast<__m128i>(
        wasm_i32x4_sub(wasm_f32x4_add(wasm_f32x4_trunc(static_cast<v128_t>(v)), magic), wasm_i32x4_splat(0x4B400000)));
#else
    return _mm_cvttps_epi32(v);
#endif
}

// n / d rounded toward zero, for |n| < 2^23 and 1 <= d < 2^24 (d as float).
inline __m128i TruncatedQuotient(__m128i numerators, __m128 divisors)
{
    return TruncatedLanes(_mm_div_ps(_mm_cvtepi32_ps(numerators), divisors));
}

// The same from n as float and RoundedUpReciprocal(d), for 3 |n| + d <
// 2^24; or from n / 2^k and 2^k times the reciprocal.
inline __m128i TruncatedProduct(__m128 numerators, __m128 reciprocals)
{
    return TruncatedLanes(_mm_mul_ps(numerators, reciprocals));
}

#endif
