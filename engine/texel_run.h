// The textured filler's inner loop: a run of texels copied from a 256 x 256
// texture into a row, the texture position stepping in 8.24 fixed point
// (column u, row v, each wrapping at 256) by the triangle's constant
// gradient. Inline, as a triangle draws a run on each of its rows.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The eight texels at the positions in the lanes of u0, v0 (the first
// four) and u1, v1 into out. Interleaving the bytes of u and v puts each
// lane's top byte of v over its top byte of u in one 16-bit word, which is
// the texel's offset: no shifts, masks or packing.
inline void LookUpEightTexels(std::uint8_t* out, const std::uint8_t* texels, __m128i u0, __m128i v0, __m128i u1,
                              __m128i v1)
{
    const __m128i first = _mm_unpacklo_epi8(u0, v0), second = _mm_unpackhi_epi8(u0, v0);
    const __m128i third = _mm_unpacklo_epi8(u1, v1), fourth = _mm_unpackhi_epi8(u1, v1);
    out[0] = texels[_mm_extract_epi16(first, 3)];
    out[1] = texels[_mm_extract_epi16(first, 7)];
    out[2] = texels[_mm_extract_epi16(second, 3)];
    out[3] = texels[_mm_extract_epi16(second, 7)];
    out[4] = texels[_mm_extract_epi16(third, 3)];
    out[5] = texels[_mm_extract_epi16(third, 7)];
    out[6] = texels[_mm_extract_epi16(fourth, 3)];
    out[7] = texels[_mm_extract_epi16(fourth, 7)];
}

// The same bytes as DrawTexelRunPlain, eight texels at a time, their
// offsets worked out in vector lanes: about half the instructions of the
// plain loop. The last block, of one to eight texels, is drawn whole from
// the lanes already stepped, and the eight bytes after the run, read
// before it, are put back: no branch on a short run's length, no positions
// made afresh. So the eight bytes after the run must be there to read and
// write; they keep their values.
// A run's start in lanes: lane k holds the position k steps on, so that
// rows can step the lanes themselves.
struct TexelStart {
    __m128i u, v;
};
inline TexelStart TexelStartAt(std::uint32_t u, std::uint32_t v, const TexelSteps& steps)
{
    return {_mm_add_epi32(_mm_set1_epi32(static_cast<int>(u)), steps.u0),
            _mm_add_epi32(_mm_set1_epi32(static_cast<int>(v)), steps.v0)};
}
inline TexelStart Advanced(const TexelStart& start, std::uint32_t du, std::uint32_t dv)
{
    return {_mm_add_epi32(start.u, _mm_set1_epi32(static_cast<int>(du))),
            _mm_add_epi32(start.v, _mm_set1_epi32(static_cast<int>(dv)))};
}

inline void DrawTexelRun(std::uint8_t* out, const std::uint8_t* texels, const TexelStart& start, std::int32_t count,
                         const TexelSteps& steps)
{
    if (count < 1) return;
    __m128i u0 = start.u;
    __m128i v0 = start.v;
    __m128i u1 = _mm_add_epi32(u0, steps.u4), v1 = _mm_add_epi32(v0, steps.v4);
    std::uint8_t* const end = out + count;
    const __m128i after = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end));
    for (; out + 8 < end; out += 8) {
        LookUpEightTexels(out, texels, u0, v0, u1, v1);
        u0 = _mm_add_epi32(u0, steps.u8);
        v0 = _mm_add_epi32(v0, steps.v8);
        u1 = _mm_add_epi32(u1, steps.u8);
        v1 = _mm_add_epi32(v1, steps.v8);
    }
    LookUpEightTexels(out, texels, u0, v0, u1, v1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(end), after);
}

#else

struct TexelSteps {
    std::uint32_t du, dv;
    TexelSteps(std::uint32_t uStep, std::uint32_t vStep) : du(uStep), dv(vStep) {}
};

struct TexelStart {
    std::uint32_t u, v;
};
inline TexelStart TexelStartAt(std::uint32_t u, std::uint32_t v, const TexelSteps&)
{
    return {u, v};
}
inline TexelStart Advanced(const TexelStart& start, std::uint32_t du, std::uint32_t dv)
{
    return {start.u + du, start.v + dv};
}

inline void DrawTexelRun(std::uint8_t* out, const std::uint8_t* texels, const TexelStart& start, std::int32_t count,
                         const TexelSteps& steps)
{
    DrawTexelRunPlain(out, texels, start.u, start.v, steps.du, steps.dv, count);
}

#endif

// The run from positions u and v.
inline void DrawTexelRun(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t u, std::uint32_t v,
                         std::int32_t count, const TexelSteps& steps)
{
    DrawTexelRun(out, texels, TexelStartAt(u, v, steps), count, steps);
}
