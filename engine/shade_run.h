// The shaded filler's inner loop: a run of colours, the top byte of v
// stepping in 8.24 fixed point by the triangle's constant gradient.
// Inline, as a triangle draws a run on each of its rows.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// out[k] = (v + k dv) >> 24 modulo 2^32, for k < count: the rule, a pixel
// at a time.
inline void DrawShadeRunPlain(std::uint8_t* out, std::uint32_t v, std::uint32_t dv, std::int32_t count)
{
    for (std::int32_t k = 0; k < count; ++k) {
        out[k] = static_cast<std::uint8_t>(v >> 24);
        v += dv;
    }
}

#if defined(__SSE2__)

// A triangle's gradient in vector lanes, made once for all its rows.
struct ShadeSteps {
    __m128i lane, four, eight;

    explicit ShadeSteps(std::uint32_t dv)
        : lane(_mm_setr_epi32(0, static_cast<int>(dv), static_cast<int>(2 * dv), static_cast<int>(3 * dv))),
          four(_mm_set1_epi32(static_cast<int>(4 * dv))),
          eight(_mm_add_epi32(four, four))
    {}
};

// The eight colours from v on, in the bytes of one word, the first lowest.
inline std::uint64_t EightShades(__m128i v0, const ShadeSteps& steps)
{
    const __m128i v1 = _mm_add_epi32(v0, steps.four);
    const __m128i words = _mm_packs_epi32(_mm_srli_epi32(v0, 24), _mm_srli_epi32(v1, 24));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(words, words)));
}

// The same bytes as DrawShadeRunPlain, eight at a time and without a loop
// of single pixels, whose exit the processor cannot foresee on runs this
// short. The last block, of one to eight colours, is written whole from
// the lanes already stepped, and the eight bytes after the run, read
// before it, are put back; the page always has room for them (a run ends
// by column 318 of row 199).
inline void DrawShadeRun(std::uint8_t* out, std::uint32_t v, std::int32_t count, const ShadeSteps& steps)
{
    if (count < 1) return;
    __m128i v0 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(v)), steps.lane);
    std::uint8_t* const end = out + count;
    std::uint64_t after;
    std::memcpy(&after, end, 8);
    for (; out + 8 < end; out += 8) {
        const std::uint64_t word = EightShades(v0, steps);
        std::memcpy(out, &word, 8);
        v0 = _mm_add_epi32(v0, steps.eight);
    }
    const std::uint64_t word = EightShades(v0, steps);
    std::memcpy(out, &word, 8);
    std::memcpy(end, &after, 8);
}

#else

struct ShadeSteps {
    std::uint32_t dv;
    explicit ShadeSteps(std::uint32_t step) : dv(step) {}
};

inline void DrawShadeRun(std::uint8_t* out, std::uint32_t v, std::int32_t count, const ShadeSteps& steps)
{
    DrawShadeRunPlain(out, v, steps.dv, count);
}

#endif
