// The textured filler's inner loop: a run of texels copied from a 256 x 256
// texture into a row, the texture position stepping in 8.24 fixed point
// (column u, row v, each wrapping at 256) by the triangle's constant
// gradient. Inline, as a triangle draws a run on each of its rows.
#pragma once

#include <cstdint>

#include "gfx/lane_lookup.h"

// out[k] = texels[(v_k >> 24) << 8 | (u_k >> 24)] for k < count, where
// u_k = u + k du and v_k = v + k dv, modulo 2^32: the rule, a pixel at a
// time.
inline void DrawTexelRunPlain(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t u, std::uint32_t v,
                              std::uint32_t du, std::uint32_t dv, std::int32_t count)
{
    for (std::int32_t k = 0; k < count; ++k) {
        out[k] = texels[(v >> 24) << 8 | (u >> 24)];
        u += du;
        v += dv;
    }
}

#if defined(__SSE2__)

// A triangle's gradient in vector lanes, made once for all its rows: lane
// k holds k steps, then four and eight steps in every lane.
struct TexelSteps {
    __m128i u0, v0, u4, v4, u8, v8;

    TexelSteps(std::uint32_t du, std::uint32_t dv)
        : u0(_mm_setr_epi32(0, static_cast<int>(du), static_cast<int>(2 * du), static_cast<int>(3 * du))),
          v0(_mm_setr_epi32(0, static_cast<int>(dv), static_cast<int>(2 * dv), static_cast<int>(3 * dv))),
          u4(_mm_set1_epi32(static_cast<int>(4 * du))),
          v4(_mm_set1_epi32(static_cast<int>(4 * dv))),
          u8(_mm_add_epi32(u4, u4)),
          v8(_mm_add_epi32(v4, v4))
    {}
};

// The offsets of eight texels from eight positions, four in each pair of
// vectors: the row byte of v above the column byte of u. The arithmetic
// shift keeps each offset sign-extended, so that the saturating pack keeps
// all 16 bits.
inline __m128i EightOffsets(__m128i u0, __m128i v0, __m128i u1, __m128i v1)
{
    const __m128i rowBits = _mm_set1_epi32(static_cast<int>(0xFFFFFF00u));
    const __m128i a = _mm_or_si128(_mm_and_si128(_mm_srai_epi32(v0, 16), rowBits), _mm_srli_epi32(u0, 24));
    const __m128i b = _mm_or_si128(_mm_and_si128(_mm_srai_epi32(v1, 16), rowBits), _mm_srli_epi32(u1, 24));
    return _mm_packs_epi32(a, b);
}

// The same bytes as DrawTexelRunPlain. A run of eight or more goes eight
// texels at a time, their offsets worked out in vector lanes: about half
// the instructions of the plain loop. Its last eight are drawn as the
// eight that end it, overlapping the block before with the same bytes, so
// nothing outside the run is written. Shorter runs, whose set-up would
// cost more than it saves, go a pixel at a time.
inline void DrawTexelRun(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t u, std::uint32_t v,
                         std::uint32_t du, std::uint32_t dv, std::int32_t count, const TexelSteps& steps)
{
    if (count < 8) {
        DrawTexelRunPlain(out, texels, u, v, du, dv, count);
        return;
    }
    __m128i u0 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(u)), steps.u0);
    __m128i v0 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(v)), steps.v0);
    __m128i u1 = _mm_add_epi32(u0, steps.u4), v1 = _mm_add_epi32(v0, steps.v4);
    std::int32_t k = 0;
    for (; k + 8 < count; k += 8) {
        LookUpEightBytes(out + k, texels, EightOffsets(u0, v0, u1, v1));
        u0 = _mm_add_epi32(u0, steps.u8);
        v0 = _mm_add_epi32(v0, steps.v8);
        u1 = _mm_add_epi32(u1, steps.u8);
        v1 = _mm_add_epi32(v1, steps.v8);
    }
    const std::int32_t last = count - 8;
    if (last != k) {
        const auto back = static_cast<std::uint32_t>(last);
        u0 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(u + back * du)), steps.u0);
        v0 = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(v + back * dv)), steps.v0);
        u1 = _mm_add_epi32(u0, steps.u4);
        v1 = _mm_add_epi32(v0, steps.v4);
    }
    LookUpEightBytes(out + last, texels, EightOffsets(u0, v0, u1, v1));
}

#else

struct TexelSteps {
    TexelSteps(std::uint32_t, std::uint32_t) {}
};

inline void DrawTexelRun(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t u, std::uint32_t v,
                         std::uint32_t du, std::uint32_t dv, std::int32_t count, const TexelSteps&)
{
    DrawTexelRunPlain(out, texels, u, v, du, dv, count);
}

#endif
