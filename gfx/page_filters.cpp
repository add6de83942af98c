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

#if defined(PAGE_FILTERS_AVX2)
namespace {

// The four neighbours' mean, 32 offsets at a time. The unpacks and the
// pack work within each half of the registers, so the bytes come out in
// order.
__attribute__((target("avx2"))) void BlurRangeAvx2(const std::uint8_t* s, std::uint8_t* destination)
{
    const __m256i zero = _mm256_setzero_si256();
    auto load = [s](std::uint32_t o) __attribute__((target("avx2")))
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + o));
    };
    for (std::uint32_t o = FirstBlurred; o <= LastBlurred; o += 32) {
        const __m256i left = load(o - 1), right = load(o + 1), below = load(o + 320), above = load(o - 320);
        const __m256i low =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(left, zero), _mm256_unpacklo_epi8(right, zero)),
                             _mm256_add_epi16(_mm256_unpacklo_epi8(below, zero), _mm256_unpacklo_epi8(above, zero)));
        const __m256i high =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(left, zero), _mm256_unpackhi_epi8(right, zero)),
                             _mm256_add_epi16(_mm256_unpackhi_epi8(below, zero), _mm256_unpackhi_epi8(above, zero)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + o),
                            _mm256_packus_epi16(_mm256_srli_epi16(low, 2), _mm256_srli_epi16(high, 2)));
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
        const __m128i zero = _mm_setzero_si128();
        for (std::uint32_t o = FirstBlurred; o <= LastBlurred; o += 16) {
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o - 1));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o + 1));
            const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o + 320));
            const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o - 320));
            const __m128i low =
                _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero)),
                              _mm_add_epi16(_mm_unpacklo_epi8(below, zero), _mm_unpacklo_epi8(above, zero)));
            const __m128i high =
                _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(right, zero)),
                              _mm_add_epi16(_mm_unpackhi_epi8(below, zero), _mm_unpackhi_epi8(above, zero)));
            const __m128i blurred = _mm_packus_epi16(_mm_srli_epi16(low, 2), _mm_srli_epi16(high, 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + o), blurred);
        }
        return;
    }
#endif
    BlurPageIntoScalar(source, destination);
}
