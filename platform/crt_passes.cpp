/*
 * Blends two source rows into one output row under four beam weights and a mask factor per
 * component, once in scalar code and, where the build allows, in SSE2 and AVX2. BlendScanlines
 * picks the form by the kernel it is given; the vector forms work in blocks and leave the
 * remaining pixels to BlendPlain. All forms truncate and round at the same points, so a change to
 * the arithmetic in one has to be made in the others too. BestCrtKernel keeps its choice after the
 * first call; nothing else is remembered between calls.
 */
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

// The component times 256 under its weight: the weight plus the bright
// weight in the component's share of full brightness.
inline std::uint32_t Weighted(std::uint32_t v, std::uint32_t weight, std::uint32_t bright)
{
    // With v 255, weight 30000 and bright 10000, the bright share is 65280 x 10000 >> 16 = 9960,
    // and the result is 65280 x 39960 >> 16 = 39803. The product fits 32 bits because the weights
    // together stay within 65535.
    return (v << 8) * (weight + ((v << 8) * bright >> 16)) >> 16;
}

void BlendPlain(const std::uint32_t* a, const std::uint32_t* b, CrtBeam beam, const std::uint16_t* mask,
                std::uint32_t* dst, int from, int count)
{
    for (int i = from; i < count; ++i) {
        std::uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t sum = Weighted(Component(a[i], 8 * c), beam.upper, beam.upperBright) +
                Weighted(Component(b[i], 8 * c), beam.lower, beam.lowerBright);
            // Since the four weights total at most 65535, sum is at most 65279, so adding 128
            // cannot overflow even the 16-bit lanes of the vector forms. A sum of 39803 gives 155.
            const std::uint32_t v = (sum + 128) >> 8;
            // A v of 155 under a factor of 128 becomes (19840 + 128) >> 8 = 78. Only three
            // components are handled, which leaves the fourth byte zero.
            pixel |= ((v * mask[4 * i + c] + 128) >> 8) << (8 * c);
        }
        dst[i] = pixel;
    }
}

#if defined(CRT_SSE2)
struct Beam128 {
    __m128i upper, lower, upperBright, lowerBright;
};

inline __m128i WeightedHalf(__m128i v, __m128i weight, __m128i bright)
{
    // The inner mulhi is the bright share and the outer one the weighted component, each dropping
    // its low 16 bits just as the shifts in Weighted do.
    return _mm_mulhi_epu16(v, _mm_add_epi16(weight, _mm_mulhi_epu16(v, bright)));
}

inline __m128i BlendHalf(__m128i a, __m128i b, const Beam128& w, const std::uint16_t* mask)
{
    const __m128i half = _mm_set1_epi16(128);
    const __m128i sum = _mm_add_epi16(WeightedHalf(a, w.upper, w.upperBright), WeightedHalf(b, w.lower, w.lowerBright));
    const __m128i v = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    const __m128i factors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    // The low half of the product is enough: 255 x 256 + 128 = 65408 still fits an unsigned 16-bit
    // lane. A mask factor above 256 could break this.
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, factors), half), 8);
}

// Four pixels at a time: each half of the bytes widened into the high byte
// of 16-bit lanes, which is the component times 256.
void BlendSse2(const std::uint32_t* a, const std::uint32_t* b, CrtBeam beam, const std::uint16_t* mask,
               std::uint32_t* dst, int count, bool overrun)
{
    const __m128i zero = _mm_setzero_si128();
    // Weights above 32767 turn negative as short but keep their bits, and mulhi_epu16 reads them
    // as unsigned again.
    auto spread = [](std::uint16_t w) { return _mm_set1_epi16(static_cast<short>(w)); };
    const Beam128 w{spread(beam.upper), spread(beam.lower), spread(beam.upperBright), spread(beam.lowerBright)};
    // With overrun the loop runs until it has passed count, so a count of 10 writes pixels 0 to
    // 11; a, b, mask and dst all need room for that. Without it the count is rounded down to 8 and
    // BlendPlain does the last two.
    const int whole = overrun ? count : count & ~3;
    int i = 0;
    for (; i < whole; i += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i low = BlendHalf(_mm_unpacklo_epi8(zero, pa), _mm_unpacklo_epi8(zero, pb), w, mask + 4 * i);
        const __m128i high = BlendHalf(_mm_unpackhi_epi8(zero, pa), _mm_unpackhi_epi8(zero, pb), w, mask + 4 * i + 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(low, high));
    }
    BlendPlain(a, b, beam, mask, dst, i, count);
}
#endif

#if defined(CRT_AVX2)
// Four pixels widened into each register, so that the mask's factors lie in
// pixel order; the pack's lane order is put back by the permute.
struct Beam256 {
    __m256i upper, lower, upperBright, lowerBright;
};

// The target attribute lets these functions use AVX2 in a build whose other code does not assume
// it, so they may run only on a processor that has it.
__attribute__((target("avx2"))) inline __m256i WeightedQuarter(__m256i v, __m256i weight, __m256i bright)
{
    return _mm256_mulhi_epu16(v, _mm256_add_epi16(weight, _mm256_mulhi_epu16(v, bright)));
}

__attribute__((target("avx2"))) inline __m256i BlendQuarter(const std::uint32_t* a, const std::uint32_t* b,
                                                            const Beam256& w, const std::uint16_t* mask)
{
    const __m256i half = _mm256_set1_epi16(128);
    const __m256i pa = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))), 8);
    const __m256i pb = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b))), 8);
    const __m256i sum =
        _mm256_add_epi16(WeightedQuarter(pa, w.upper, w.upperBright), WeightedQuarter(pb, w.lower, w.lowerBright));
    const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
    const __m256i factors = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v, factors), half), 8);
}

__attribute__((target("avx2"))) void BlendAvx2(const std::uint32_t* a, const std::uint32_t* b, CrtBeam beam,
                                               const std::uint16_t* mask, std::uint32_t* dst, int count, bool overrun)
{
    const Beam256 w{_mm256_set1_epi16(static_cast<short>(beam.upper)),
                    _mm256_set1_epi16(static_cast<short>(beam.lower)),
                    _mm256_set1_epi16(static_cast<short>(beam.upperBright)),
                    _mm256_set1_epi16(static_cast<short>(beam.lowerBright))};
    // At most 7 pixels past count are touched here, which CrtOverrun covers.
    const int whole = overrun ? count : count & ~7;
    int i = 0;
    for (; i < whole; i += 8) {
        const __m256i low = BlendQuarter(a + i, b + i, w, mask + 4 * i);
        const __m256i high = BlendQuarter(a + i + 4, b + i + 4, w, mask + 4 * i + 16);
        // The pack works within each 128-bit lane and leaves the pixel pairs as 0-1, 4-5, 2-3,
        // 6-7; 0xD8 swaps the middle two.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), packed);
    }
    BlendPlain(a, b, beam, mask, dst, i, count);
}
#endif

}  // namespace

bool CrtKernelAvailable(CrtKernel kernel)
{
    // SSE2 is settled when the program is built, whereas AVX2 also depends on the processor it
    // runs on.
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

void BlendScanlines(CrtKernel kernel, const std::uint32_t* a, const std::uint32_t* b, CrtBeam beam,
                    const std::uint16_t* mask, std::uint32_t* dst, int count, bool overrun)
{
#if defined(CRT_AVX2)
    // The processor is not checked here, so the caller must pass a kernel that CrtKernelAvailable
    // accepts. In a build without the AVX2 form, Avx2 falls through to the next form present, with
    // the same bytes.
    if (kernel == CrtKernel::Avx2) return BlendAvx2(a, b, beam, mask, dst, count, overrun);
#endif
#if defined(CRT_SSE2)
    if (kernel != CrtKernel::Plain) return BlendSse2(a, b, beam, mask, dst, count, overrun);
#endif
    BlendPlain(a, b, beam, mask, dst, 0, count);
}
