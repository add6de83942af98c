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
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

// n / d rounded toward zero, for |n| < 2^23 and 1 <= d < 2^24 (d as float).
inline __m128i TruncatedQuotient(__m128i numerators, __m128 divisors)
{
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(numerators), divisors));
}
#endif
