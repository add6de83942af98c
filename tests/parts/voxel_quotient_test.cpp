// The landscape's perspective division in single precision against the
// integer division, over every numerator and divisor the march can give it.
#include "parts/voxel_quotient.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

#if defined(__SSE2__)

// Numerators are 32 (h - height + 2 (dist >> 6)): h 0 .. 255, any 16-bit
// camera height, and for distance steps 0 .. 64 over 169 steps dist >> 6 up
// to 169 and the divisor (dist >> 7) + 10 from 10 to 94.
TEST(VoxelQuotient, TruncatesAsTheIntegerDivisionForEveryNumeratorAndDivisor)
{
    constexpr std::int32_t Least = 0 - 32767, Most = 255 + 32768 + 2 * ((169 * 64 + 1) >> 6);
    for (std::int32_t d = 10; d <= 94; ++d) {
        const __m128 divisors = _mm_set1_ps(static_cast<float>(d));
        for (std::int32_t m = Least; m <= Most; m += 4) {
            const __m128i n = _mm_slli_epi32(_mm_setr_epi32(m, m + 1, m + 2, m + 3), 5);
            alignas(16) std::int32_t q[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(q), TruncatedQuotient(n, divisors));
            for (int k = 0; k < 4; ++k) ASSERT_EQ(q[k], 32 * (m + k) / d) << 32 * (m + k) << " / " << d;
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

#endif

}  // namespace
