// The textured filler's inner loop: a run of texels copied from a 256 x 256
// texture into a row, the texture position stepping in 8.24 fixed point
// (column u, row v, each wrapping at 256) by the triangle's constant
// gradient. Inline, as a triangle draws a run on each of its rows.
#pragma once

#include <algorithm>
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

#endif

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// The AVX-512 form, chosen at run time where CanUseAvx512Vbmi says so.
#define TEXEL_RUN_AVX512 __attribute__((target("avx2,bmi2,avx512f,avx512bw,avx512vl,avx512vbmi")))

// The gradient in eight 32-bit lanes: lane k holds k steps, then eight
// steps in every lane.
struct TexelStepsAvx512 {
    __m256i u0, v0, u8, v8, offsets;

    TEXEL_RUN_AVX512 TexelStepsAvx512(std::uint32_t du, std::uint32_t dv)
        : u0(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(du)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
          v0(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(dv)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))),
          u8(_mm256_set1_epi32(static_cast<int>(8 * du))),
          v8(_mm256_set1_epi32(static_cast<int>(8 * dv))),
          // Lane k's low bytes: byte 3 of lane k of u, then of lane k of v.
          offsets(_mm256_setr_epi32(0x00002303, 0x00002707, 0x00002B0B, 0x00002F0F, 0x00003313, 0x00003717, 0x00003B1B,
                                    0x00003F1F))
    {}
};

struct TexelStartAvx512 {
    __m256i u, v;
};
TEXEL_RUN_AVX512 inline TexelStartAvx512 TexelStartAt(std::uint32_t u, std::uint32_t v, const TexelStepsAvx512& steps)
{
    return {_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), steps.u0),
            _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)), steps.v0)};
}
TEXEL_RUN_AVX512 inline TexelStartAvx512 Advanced(const TexelStartAvx512& start, std::uint32_t du, std::uint32_t dv)
{
    return {_mm256_add_epi32(start.u, _mm256_set1_epi32(static_cast<int>(du))),
            _mm256_add_epi32(start.v, _mm256_set1_epi32(static_cast<int>(dv)))};
}

// The eight texels at the lanes' positions, in the low bytes of a
// register. The offsets are made in 32-bit lanes by one byte permute and
// taken to the integer side two at a time, a move for two where an extract
// takes one for each; each texel is loaded straight into its byte.
TEXEL_RUN_AVX512 inline __m128i EightTexels(const std::uint8_t* texels, __m256i u, __m256i v,
                                            const TexelStepsAvx512& steps)
{
    const __m256i at = _mm256_maskz_permutex2var_epi8(0x33333333u, u, steps.offsets, v);
    const __m128i low = _mm256_castsi256_si128(at), high = _mm256_extracti128_si256(at, 1);
    const auto first = static_cast<std::uint64_t>(_mm_cvtsi128_si64(low));
    const auto second = static_cast<std::uint64_t>(_mm_extract_epi64(low, 1));
    const auto third = static_cast<std::uint64_t>(_mm_cvtsi128_si64(high));
    const auto fourth = static_cast<std::uint64_t>(_mm_extract_epi64(high, 1));
    __m128i even = _mm_cvtsi32_si128(texels[static_cast<std::uint32_t>(first)]);
    __m128i odd = _mm_cvtsi32_si128(texels[first >> 32]);
    even = _mm_insert_epi8(even, texels[static_cast<std::uint32_t>(second)], 2);
    odd = _mm_insert_epi8(odd, texels[second >> 32], 2);
    even = _mm_insert_epi8(even, texels[static_cast<std::uint32_t>(third)], 4);
    odd = _mm_insert_epi8(odd, texels[third >> 32], 4);
    even = _mm_insert_epi8(even, texels[static_cast<std::uint32_t>(fourth)], 6);
    odd = _mm_insert_epi8(odd, texels[fourth >> 32], 6);
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// The same bytes as DrawTexelRunPlain, eight at a time, each block stored
// as one word; the last block, of one to eight texels, is stored under a
// mask of its length, so nothing after the run is read or written.
TEXEL_RUN_AVX512 inline void DrawTexelRun(std::uint8_t* out, const std::uint8_t* texels, const TexelStartAvx512& start,
                                          std::int32_t count, const TexelStepsAvx512& steps)
{
    __m256i u = start.u, v = start.v;
    for (; count > 8; count -= 8, out += 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), EightTexels(texels, u, v, steps));
        u = _mm256_add_epi32(u, steps.u8);
        v = _mm256_add_epi32(v, steps.v8);
    }
    _mm_mask_storeu_epi8(out, static_cast<__mmask16>(_bzhi_u32(0xFFu, static_cast<std::uint32_t>(std::max(count, 0)))),
                         EightTexels(texels, u, v, steps));
}
TEXEL_RUN_AVX512 inline void DrawTexelRun(std::uint8_t* out, const std::uint8_t* texels, std::uint32_t u,
                                          std::uint32_t v, std::int32_t count, const TexelStepsAvx512& steps)
{
    DrawTexelRun(out, texels, TexelStartAt(u, v, steps), count, steps);
}

#endif

#if !defined(__SSE2__)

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
