#include "platform/crt_passes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define CRT_SSE2 1
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CRT_AVX2 1
#endif

namespace {

// The arithmetic of every form: the components widened to 16 bits, the
// scanline weights applied as the high half of a 16 x 16 bit product.
inline std::uint32_t Component(std::uint32_t pixel, int shift)
{
    return (pixel >> shift) & 255u;
}

void BlendPlain(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t upper, std::uint32_t lower,
                const std::uint16_t* mask, std::uint32_t* dst, int from, int count)
{
    for (int i = from; i < count; ++i) {
        std::uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t sum =
                ((Component(a[i], 8 * c) << 8) * upper >> 16) + ((Component(b[i], 8 * c) << 8) * lower >> 16);
            const std::uint32_t v = (sum + 128) >> 8;
            pixel |= ((v * mask[4 * i + c] + 128) >> 8) << (8 * c);
        }
        dst[i] = pixel;
    }
}

#if defined(CRT_SSE2)
inline __m128i BlendHalf(__m128i a, __m128i b, __m128i upper, __m128i lower, const std::uint16_t* mask)
{
    const __m128i half = _mm_set1_epi16(128);
    const __m128i sum = _mm_add_epi16(_mm_mulhi_epu16(a, upper), _mm_mulhi_epu16(b, lower));
    const __m128i v = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    const __m128i factors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, factors), half), 8);
}

// Four pixels at a time: each half of the bytes widened into the high byte
// of 16-bit lanes, which is the component times 256.
void BlendSse2(const std::uint32_t* a, const std::uint32_t* b, std::uint16_t upper, std::uint16_t lower,
               const std::uint16_t* mask, std::uint32_t* dst, int count, bool overrun)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i u = _mm_set1_epi16(static_cast<short>(upper));
    const __m128i l = _mm_set1_epi16(static_cast<short>(lower));
    const int whole = overrun ? count : count & ~3;
    int i = 0;
    for (; i < whole; i += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i low = BlendHalf(_mm_unpacklo_epi8(zero, pa), _mm_unpacklo_epi8(zero, pb), u, l, mask + 4 * i);
        const __m128i high =
            BlendHalf(_mm_unpackhi_epi8(zero, pa), _mm_unpackhi_epi8(zero, pb), u, l, mask + 4 * i + 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(low, high));
    }
    BlendPlain(a, b, upper, lower, mask, dst, i, count);
}
#endif

#if defined(CRT_AVX2)
// Four pixels widened into each register, so that the mask's factors lie in
// pixel order; the pack's lane order is put back by the permute.
__attribute__((target("avx2"))) inline __m256i BlendQuarter(const std::uint32_t* a, const std::uint32_t* b,
                                                            __m256i upper, __m256i lower, const std::uint16_t* mask)
{
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i pa = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))), 8);
    const __m256i pb = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b))), 8);
    const __m256i sum = _mm256_add_epi16(_mm256_mulhi_epu16(pa, upper), _mm256_mulhi_epu16(pb, lower));
    const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
    const __m256i factors = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, factors), half), 8);
}

__attribute__((target("avx2"))) void BlendAvx2(const std::uint32_t* a, const std::uint32_t* b, std::uint16_t upper,
                                               std::uint16_t lower, const std::uint16_t* mask, std::uint32_t* dst,
                                               int count, bool overrun)
{
    const __m256i u = _mm256_set1_epi16(static_cast<short>(upper));
    const __m256i l = _mm256_set1_epi16(static_cast<short>(lower));
    const int whole = overrun ? count : count & ~7;
    int i = 0;
    for (; i < whole; i += 8) {
        const __m256i low = BlendQuarter(a + i, b + i, u, l, mask + 4 * i);
        const __m256i high = BlendQuarter(a + i + 4, b + i + 4, u, l, mask + 4 * i + 16);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), packed);
    }
    BlendPlain(a, b, upper, lower, mask, dst, i, count);
}
#endif

}  // namespace

bool CrtKernelAvailable(CrtKernel kernel)
{
    switch (kernel) {
    case CrtKernel::Plain:
        return true;
    case CrtKernel::Sse2:
#if defined(CRT_SSE2)
        return true;
#else
        return false;
#endif
    case CrtKernel::Avx2:
#if defined(CRT_AVX2)
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

CrtKernel BestCrtKernel()
{
    static const CrtKernel best = CrtKernelAvailable(CrtKernel::Avx2) ? CrtKernel::Avx2
        : CrtKernelAvailable(CrtKernel::Sse2)                         ? CrtKernel::Sse2
                                                                      : CrtKernel::Plain;
    return best;
}

void BlendScanlines(CrtKernel kernel, const std::uint32_t* a, const std::uint32_t* b, std::uint16_t upper,
                    std::uint16_t lower, const std::uint16_t* mask, std::uint32_t* dst, int count, bool overrun)
{
#if defined(CRT_AVX2)
    if (kernel == CrtKernel::Avx2) return BlendAvx2(a, b, upper, lower, mask, dst, count, overrun);
#endif
#if defined(CRT_SSE2)
    if (kernel != CrtKernel::Plain) return BlendSse2(a, b, upper, lower, mask, dst, count, overrun);
#endif
    BlendPlain(a, b, upper, lower, mask, dst, 0, count);
}
