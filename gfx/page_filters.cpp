#include "gfx/pages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

#include "gfx/byte_ranges.h"

// All three filters walk offsets downwards and add bytes into a 16-bit sum;
// the in-place ones therefore read new values above the current offset and
// old ones below it, and the pictures depend on that order.

namespace {

constexpr std::uint32_t FirstBlurred = 321;
constexpr std::uint32_t LastBlurred = 63680;

}  // namespace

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
            const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(above, zero), _mm_unpacklo_epi8(below, zero)),
                                              _mm_unpacklo_epi8(left, zero));
            const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(above, zero), _mm_unpackhi_epi8(below, zero)),
                                               _mm_unpackhi_epi8(left, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k + 8), high);
        }
    }
#endif
    for (; k < count; ++k) {
        const auto at = static_cast<std::uint16_t>(first + k);
        sums[k] = static_cast<std::uint16_t>(p[static_cast<std::uint16_t>(at - 256)] +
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

void BlurPageInto(const Page& source, std::uint8_t* destination)
{
#if defined(__SSE2__)
    // The range is 3960 blocks of sixteen; with the pages apart the order
    // of the writes does not matter.
    if (!RangesOverlap(source.data(), PageBytes, destination + FirstBlurred, LastBlurred - FirstBlurred + 1)) {
        const std::uint8_t* s = source.data();
        const __m128i zero = _mm_setzero_si128();
        for (std::uint32_t o = FirstBlurred; o <= LastBlurred; o += 16) {
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o - 1));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o + 1));
            const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o + 320));
            const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + o - 320));
            const __m128i low = _mm_add_epi16(
                _mm_add_epi16(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero)),
                _mm_add_epi16(_mm_unpacklo_epi8(below, zero), _mm_unpacklo_epi8(above, zero)));
            const __m128i high = _mm_add_epi16(
                _mm_add_epi16(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(right, zero)),
                _mm_add_epi16(_mm_unpackhi_epi8(below, zero), _mm_unpackhi_epi8(above, zero)));
            const __m128i blurred = _mm_packus_epi16(_mm_srli_epi16(low, 2), _mm_srli_epi16(high, 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + o), blurred);
        }
        return;
    }
#endif
    BlurPageIntoScalar(source, destination);
}

void BlurPage8Scalar(Page& page)
{
    std::uint8_t* p = page.data();
    for (std::uint32_t o = LastBlurred; o >= FirstBlurred; --o) {
        // Left, right, below, above, two right, below-left, above-right, two left.
        const std::uint16_t sum = static_cast<std::uint16_t>(p[o - 1] + p[o + 1] + p[o + 320] + p[o - 320] +
                                                             p[o + 2] + p[o + 319] + p[o - 319] + p[o - 2]);
        p[o] = static_cast<std::uint8_t>(sum >> 3);
    }
}

namespace {

// The in-place blur reads new bytes at +1, +2, +319 and +320 and old ones
// at -1, -2, -319 and -320. In a run of at most 319 offsets every sample
// but the two to the right lies outside the run or below it, so their sums
// can all be taken before the run is written; what is left is the chain
// through the two right neighbours, which stays in registers.
constexpr std::uint32_t RunLength = 288;  // 220 runs of 18 blocks of sixteen
static_assert((LastBlurred - FirstBlurred + 1) % RunLength == 0 && RunLength % 16 == 0 && RunLength <= 319);

// The sums of the run; true when any of them is not 0.
bool SumOtherSamples(const std::uint8_t* p, std::uint32_t first, std::uint16_t* sums)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    auto load = [p](std::uint32_t o) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o)); };
    auto add = [zero](__m128i& low, __m128i& high, __m128i a, __m128i b) {
        low = _mm_add_epi16(low, _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
        high = _mm_add_epi16(high, _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
    };
    __m128i any = zero;
    for (std::uint32_t k = 0; k < RunLength; k += 16) {
        const std::uint32_t o = first + k;
        __m128i low = zero, high = zero;
        add(low, high, load(o - 1), load(o - 2));
        add(low, high, load(o + 319), load(o + 320));
        add(low, high, load(o - 319), load(o - 320));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k + 8), high);
        any = _mm_or_si128(any, _mm_or_si128(low, high));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF;
#else
    std::uint32_t any = 0;
    for (std::uint32_t k = 0; k < RunLength; ++k) {
        const std::uint32_t o = first + k;
        sums[k] = static_cast<std::uint16_t>(p[o - 1] + p[o - 2] + p[o + 319] + p[o + 320] + p[o - 319] + p[o - 320]);
        any |= sums[k];
    }
    return any != 0;
#endif
}

}  // namespace

void BlurPage8(Page& page)
{
    std::uint8_t* p = page.data();
    // One more entry below the run, read (and not used) by its last step.
    std::uint16_t sums[RunLength + 1];
    sums[0] = 0;
    for (std::uint32_t first = LastBlurred + 1 - RunLength; first >= FirstBlurred; first -= RunLength) {
        const bool lit = SumOtherSamples(p, first, sums + 1);
        std::uint32_t right = p[first + RunLength];
        // A run with nothing around it but black (a byte's own value is not
        // among its samples) turns black at once.
        if (!lit && right == 0 && p[first + RunLength + 1] == 0) {
            std::memset(p + first, 0, RunLength);
            continue;
        }
        // The sum without the right neighbour is taken a step ahead, so the
        // chain from one byte to the next is one addition and a shift.
        std::uint32_t partial = sums[RunLength] + p[first + RunLength + 1];
        for (std::uint32_t k = RunLength; k-- > 0;) {
            const std::uint32_t value = (partial + right) >> 3;
            partial = sums[k] + right;
            p[first + k] = static_cast<std::uint8_t>(value);
            right = value;
        }
    }
}
