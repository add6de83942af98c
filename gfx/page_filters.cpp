#include "gfx/pages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 is compiled in for the functions that ask for it and used only when
// the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PAGE_FILTERS_AVX2 1
#endif

#include "gfx/blurred_range.h"
#include "gfx/byte_ranges.h"
#include "gfx/cpu_features.h"

// The filters walk offsets downwards and add bytes into a 16-bit sum; the
// in-place one therefore reads new values above the current offset and old
// ones below it, and the pictures depend on that order.

void BlurTextureScalar(Page& page)
{
    for (std::uint32_t o = 65535; o >= 1; --o) {
        const auto at = static_cast<std::uint16_t>(o);
        const std::uint16_t sum = static_cast<std::uint16_t>(
            page[static_cast<std::uint16_t>(at - 256)] + page[static_cast<std::uint16_t>(at + 256)] +
            page[static_cast<std::uint16_t>(at - 1)] + page[static_cast<std::uint16_t>(at + 1)]);
        page[at] = static_cast<std::uint8_t>(sum >> 2);
    }
}

namespace {

// The ring blur reads new bytes at +1 and +256 and old ones at -1 and -256,
// all modulo 65536. In a run of 256 offsets the samples but the right one
// lie outside the run or below it, so their sums can be taken before the
// run is written; the chain through the right neighbour stays in registers.
constexpr std::uint32_t TextureRun = 256;

void SumTextureSamples(const std::uint8_t* p, std::uint32_t first, std::uint32_t count, std::uint16_t* sums)
{
    std::uint32_t k = 0;
#if defined(__SSE2__)
    // Where no sample wraps round the page, sixteen at a time.
    if (first >= 256 && first + count + 256 <= PageBytes) {
        const __m128i zero = _mm_setzero_si128();
        auto load = [p](std::uint32_t o) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o)); };
        for (; k + 16 <= count; k += 16) {
            const std::uint32_t o = first + k;
            const __m128i above = load(o - 256), below = load(o + 256), left = load(o - 1);
            const __m128i low =
                _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(above, zero), _mm_unpacklo_epi8(below, zero)),
                              _mm_unpacklo_epi8(left, zero));
            const __m128i high =
                _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(above, zero), _mm_unpackhi_epi8(below, zero)),
                              _mm_unpackhi_epi8(left, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k + 8), high);
        }
    }
#endif
    for (; k < count; ++k) {
        const auto at = static_cast<std::uint16_t>(first + k);
        sums[k] =
            static_cast<std::uint16_t>(p[static_cast<std::uint16_t>(at - 256)] +
                                       p[static_cast<std::uint16_t>(at + 256)] + p[static_cast<std::uint16_t>(at - 1)]);
    }
}

}  // namespace

void BlurTexture(Page& page)
{
    std::uint8_t* p = page.data();
    std::uint16_t sums[TextureRun];
    // Runs from the top of the page down; the last one, 1 .. 255, stops
    // short of offset 0, which is never written.
    for (std::uint32_t end = PageBytes; end > 1;) {
        const std::uint32_t first = end > TextureRun ? end - TextureRun : 1;
        const std::uint32_t count = end - first;
        SumTextureSamples(p, first, count, sums);
        std::uint32_t right = p[end & 0xFFFF];
        for (std::uint32_t k = count; k-- > 0;) {
            right = (sums[k] + right) >> 2;
            p[first + k] = static_cast<std::uint8_t>(right);
        }
        end = first;
    }
}

void BlurPageIntoScalar(const Page& source, std::uint8_t* destination)
{
    const std::uint8_t* s = source.data();
    for (std::uint32_t o = LastBlurred; o >= FirstBlurred; --o) {
        const std::uint16_t sum = static_cast<std::uint16_t>(s[o - 1] + s[o + 1] + s[o + 320] + s[o - 320]);
        destination[o] = static_cast<std::uint8_t>(sum >> 2);
    }
}

#if defined(__SSE2__)
namespace {

// The four bytes' mean rounded down, sixteen at a time, as MeanOfFourAvx2
// below works it out.
inline __m128i MeanOfFour(__m128i a, __m128i b, __m128i c, __m128i d)
{
    const __m128i one = _mm_set1_epi8(1);
    const __m128i oddAb = _mm_and_si128(_mm_xor_si128(a, b), one);
    const __m128i oddCd = _mm_and_si128(_mm_xor_si128(c, d), one);
    const __m128i ab = _mm_sub_epi8(_mm_avg_epu8(a, b), oddAb);
    const __m128i cd = _mm_sub_epi8(_mm_avg_epu8(c, d), oddCd);
    const __m128i roundedUp = _mm_and_si128(_mm_andnot_si128(_mm_and_si128(oddAb, oddCd), _mm_xor_si128(ab, cd)), one);
    return _mm_sub_epi8(_mm_avg_epu8(ab, cd), roundedUp);
}

}  // namespace
#endif

#if defined(PAGE_FILTERS_AVX2)
namespace {

// The four neighbours' mean, 32 offsets at a time, in bytes: the rounded-up
// means of two pairs less what they rounded up make the pairs' halves, and
// their rounded-up mean less its own rounding, unless both pairs dropped a
// half, is the four's mean rounded down.
__attribute__((target("avx2"))) inline __m256i MeanOfFourAvx2(__m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i one = _mm256_set1_epi8(1);
    const __m256i oddAb = _mm256_and_si256(_mm256_xor_si256(a, b), one);
    const __m256i oddCd = _mm256_and_si256(_mm256_xor_si256(c, d), one);
    const __m256i ab = _mm256_sub_epi8(_mm256_avg_epu8(a, b), oddAb);
    const __m256i cd = _mm256_sub_epi8(_mm256_avg_epu8(c, d), oddCd);
    const __m256i roundedUp =
        _mm256_and_si256(_mm256_andnot_si256(_mm256_and_si256(oddAb, oddCd), _mm256_xor_si256(ab, cd)), one);
    return _mm256_sub_epi8(_mm256_avg_epu8(ab, cd), roundedUp);
}

__attribute__((target("avx2"))) void BlurRangeAvx2(const std::uint8_t* s, std::uint8_t* destination)
{
    auto load = [s](std::uint32_t o) __attribute__((target("avx2")))
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + o));
    };
    for (std::uint32_t o = FirstBlurred; o <= LastBlurred; o += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + o),
                            MeanOfFourAvx2(load(o - 1), load(o + 1), load(o + 320), load(o - 320)));
    }
}

}  // namespace
#endif

void BlurPageInto(const Page& source, std::uint8_t* destination)
{
#if defined(__SSE2__)
    // The range is 1980 blocks of 32 or 3960 of sixteen; with the pages
    // apart the order of the writes does not matter.
    if (!RangesOverlap(source.data(), PageBytes, destination + FirstBlurred, LastBlurred - FirstBlurred + 1)) {
#if defined(PAGE_FILTERS_AVX2)
        static_assert((LastBlurred + 1 - FirstBlurred) % 32 == 0);
        if (CanUseAvx2()) {
            BlurRangeAvx2(source.data(), destination);
            return;
        }
#endif
        const std::uint8_t* s = source.data();
        for (std::uint32_t o = FirstBlurred; o <= LastBlurred; o += 16) {
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o - 1));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o + 1));
            const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o + 320));
            const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o - 320));
            const __m128i blurred = MeanOfFour(left, right, below, above);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + o), blurred);
        }
        return;
    }
#endif
    BlurPageIntoScalar(source, destination);
}
