// The landscape's perspective division in single precision, by division and
// by a multiply with the reciprocal rounded up, against the integer
// division, over every numerator and divisor the march can give it.
#include "parts/voxel_quotient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(VoxelQuotient, ReciprocalIsTheLeastFloatAtOrAboveOneOverTheDivisor)
{
    auto check = [](std::int32_t d) {
        const float r = RoundedUpReciprocal(d);
        ASSERT_GE(static_cast<double>(r) * d, 1.0) << d;
        ASSERT_LT(static_cast<double>(std::nextafter(r, 0.0f)) * d, 1.0) << d;
    };
    for (std::int32_t d = 1; d < (1 << 16); ++d) check(d);
    for (std::int32_t d : {(1 << 24) - 1, (1 << 23) + 1, 3 << 20}) check(d);
}

#if defined(__SSE2__)

// Numerators are 32 (h - height + 2 (dist >> 6)): h 0 .. 255, any 16-bit
// camera height, and for distance steps 0 .. 64 over 169 steps dist >> 6 up
// to 169 and the divisor (dist >> 7) + 10 from 10 to 94.
TEST(VoxelQuotient, TruncatesAsTheIntegerDivisionForEveryNumeratorAndDivisor)
{
    constexpr std::int32_t Least = 0 - 32767, Most = 255 + 32768 + 2 * ((169 * 64 + 1) >> 6);
    for (std::int32_t d = 10; d <= 94; ++d) {
        const __m128 divisors = _mm_set1_ps(static_cast<float>(d));
        const __m128 reciprocals = _mm_set1_ps(RoundedUpReciprocal(d));
        const __m128 scaled = _mm_set1_ps(32 * RoundedUpReciprocal(d));
        for (std::int32_t m = Least; m <= Most; m += 4) {
            const __m128i n = _mm_slli_epi32(_mm_setr_epi32(m, m + 1, m + 2, m + 3), 5);
            alignas(16) std::int32_t q[4];
            // The march's form: m times 32 / d rounded up.
            const __m128 ms = _mm_cvtepi32_ps(_mm_setr_epi32(m, m + 1, m + 2, m + 3));
            alignas(16) std::int32_t p[4], ps[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(q), TruncatedQuotient(n, divisors));
            _mm_store_si128(reinterpret_cast<__m128i*>(p), TruncatedProduct(_mm_cvtepi32_ps(n), reciprocals));
            _mm_store_si128(reinterpret_cast<__m128i*>(ps), TruncatedProduct(ms, scaled));
            for (int k = 0; k < 4; ++k) {
                ASSERT_EQ(q[k], 32 * (m + k) / d) << 32 * (m + k) << " / " << d;
                ASSERT_EQ(p[k], 32 * (m + k) / d) << 32 * (m + k) << " * 1 / " << d;
                ASSERT_EQ(ps[k], 32 * (m + k) / d) << m + k << " * 32 / " << d;
            }
        }
    }
}

// The quotients closest to the rounding: exact multiples of the divisor
// and one either side, up to 2^23, and negated.
TEST(VoxelQuotient, MultiplesOfTheDivisorAndTheirNeighboursUpTo2To23)
{
    for (std::int32_t d : {1, 3, 10, 47, 94, 1000, 65535}) {
        const __m128 divisors = _mm_set1_ps(static_cast<float>(d));
        for (std::int32_t k = 0; k * d < (1 << 23) - 1; k += 1 + k / 64) {
            const std::int32_t n = k * d;
            const __m128i numerators = _mm_setr_epi32(n - 1, n + 1 < (1 << 23) ? n + 1 : n, -n, 1 - n);
            alignas(16) std::int32_t q[4], v[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(v), numerators);
            _mm_store_si128(reinterpret_cast<__m128i*>(q), TruncatedQuotient(numerators, divisors));
            for (int i = 0; i < 4; ++i) ASSERT_EQ(q[i], v[i] / d) << v[i] << " / " << d;
        }
    }
}

// The multiply at its bound, 3 |n| + d < 2^24: multiples of the divisor
// and one either side, and negated, and the largest numerators, for
// divisors up to the largest that a column step under 16384 gives over 169
// steps.
TEST(VoxelQuotient, ProductsByTheReciprocalNearMultiplesOfTheDivisor)
{
    for (std::int32_t d : {1, 3, 7, 10, 47, 94, 95, 1000, 21640}) {
        const __m128 reciprocals = _mm_set1_ps(RoundedUpReciprocal(d));
        const std::int32_t most = ((1 << 24) - d - 1) / 3;
        auto check = [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t e) {
            alignas(16) std::int32_t q[4];
            const std::int32_t v[4] = {a, b, c, e};
            _mm_store_si128(reinterpret_cast<__m128i*>(q),
                            TruncatedProduct(_mm_cvtepi32_ps(_mm_setr_epi32(a, b, c, e)), reciprocals));
            for (int i = 0; i < 4; ++i) ASSERT_EQ(q[i], v[i] / d) << v[i] << " * 1 / " << d;
        };
        for (std::int32_t k = 0; k * d < most; k += 1 + k / 64) {
            const std::int32_t n = k * d;
            check(n - 1, n + 1 <= most ? n + 1 : n, -n, 1 - n);
        }
        for (std::int32_t n = most - 2 * d; n <= most; ++n) check(n, -n, n, -n);
    }
}

#endif

}  // namespace
