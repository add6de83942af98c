// RoundDot for four points at once with AVX2, for the projections that
// make every frame's points: the same sums in double, by the same
// operations in the same order (the target has no fused multiply-adds),
// and the lanes where they do not decide the nearest integer cleared in
// decided, for RoundDot itself to take.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#include "gfx/real_math.h"

__attribute__((target("avx2"))) inline __m256d NearestDots(const float* r, __m256d x, __m256d y, __m256d z,
                                                           __m256d& decided)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d p0 = _mm256_mul_pd(x, _mm256_set1_pd(static_cast<double>(r[0])));
    const __m256d p1 = _mm256_mul_pd(y, _mm256_set1_pd(static_cast<double>(r[1])));
    const __m256d p2 = _mm256_mul_pd(z, _mm256_set1_pd(static_cast<double>(r[2])));
    const __m256d size = _mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, p0), _mm256_andnot_pd(sign, p1)),
                                       _mm256_andnot_pd(sign, p2));
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(p0, p1), p2);
    // As rint rounds: in the current rounding mode.
    const __m256d nearest = _mm256_round_pd(sum, _MM_FROUND_CUR_DIRECTION);
    const __m256d off = _mm256_andnot_pd(sign, _mm256_sub_pd(sum, nearest));
    const __m256d small = _mm256_cmp_pd(size, _mm256_set1_pd(RoundDotDecidedBelow), _CMP_LT_OQ);
    const __m256d clear = _mm256_cmp_pd(off, _mm256_set1_pd(DecidedNearerThan), _CMP_LT_OQ);
    decided = _mm256_and_pd(decided, _mm256_and_pd(small, clear));
    return nearest;
}
#endif
