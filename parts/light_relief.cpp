// The credits' lit relief: the plain walk one pixel at a time and the
// faster rows, sixteen pixels at a time with SSE2, 32 with AVX2 and 64
// with AVX-512.
#include "parts/credits.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define CREDITS_AVX2 1
#endif

#include "gfx/byte_ranges.h"
#include "gfx/cpu_features.h"
#include "gfx/lane_lookup.h"
#include "parts/run_data.h"

namespace {

// The pixel's texture byte, 0 outside the texture; slope the relief three
// to the left, ripple the ripple at the pixel's distance.
inline std::uint8_t LitTexel(const std::uint8_t* texels, std::uint8_t slope, std::int8_t ripple, std::int32_t column,
                             std::int32_t u, std::int32_t rowV)
{
    const auto rippled = static_cast<std::uint8_t>(ripple + slope);
    const auto tu = static_cast<std::uint32_t>(rippled + (column - 3) + u);
    const auto tv = static_cast<std::uint32_t>(slope + rowV);
    return (tu | tv) <= 255 ? texels[256 * tv + tu] : 0;
}

#if defined(__SSE2__)
// Light offsets that keep every texture position of the frame within 16
// bits, as the sixteen-at-a-time rows add them.
constexpr std::int32_t LightOffsetLimit = 30000;
#endif

#if defined(CREDITS_AVX2)
// A row's texels, each fetched and stored as one byte.
inline void FetchTexels(std::uint8_t* row, const std::uint8_t* texels, const std::uint16_t* offset)
{
#pragma GCC unroll 16
    for (int k = 0; k < 320; ++k) row[k] = texels[offset[k]];
}
#endif

#if defined(CREDITS_AVX2)
// The ripples of 32 distances from the wave table as sixteen tables of
// sixteen for the byte shuffle. A shuffle gives 0 where its index has the
// top bit set, so with the index lowered by 16 a table the tables from the
// index's own upward give their entry: each is kept as its exclusive or
// with the one below, and the eight of a half fold to the index's entry.
// Distances from 128 on are looked up in the upper eight the same way and
// chosen by their top bit.
struct RippleTables {
    __m256i lower[8];
    __m256i upper[8];
};

__attribute__((target("avx2"))) RippleTables MakeRippleTables()
{
    RippleTables tables;
    __m256i below = _mm256_setzero_si256();
    for (int h = 0; h < 16; ++h) {
        const __m256i table =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(WaveTable + 16 * h)));
        __m256i& folded = h < 8 ? tables.lower[h] : tables.upper[h - 8];
        folded = h % 8 == 0 ? table : _mm256_xor_si256(table, below);
        below = table;
    }
    return tables;
}

// The folded tables of one half from the index lowered by 16 a table.
__attribute__((target("avx2"))) inline __m256i LookUpHalf(const __m256i* tables, __m256i at)
{
    const __m256i sixteen = _mm256_set1_epi8(16);
    __m256i ripples = _mm256_setzero_si256();
    for (int h = 0; h < 8; ++h) {
        ripples = _mm256_xor_si256(ripples, _mm256_shuffle_epi8(tables[h], at));
        at = _mm256_sub_epi8(at, sixteen);
    }
    return ripples;
}

// Where all 32 distances lie in one half, the other is not looked at.
__attribute__((target("avx2"))) inline __m256i LookUpRipples(const RippleTables& tables, __m256i distance)
{
    const auto upperOnes = static_cast<std::uint32_t>(_mm256_movemask_epi8(distance));
    const __m256i upperAt = _mm256_xor_si256(distance, _mm256_set1_epi8(static_cast<char>(0x80)));
    if (upperOnes == 0) return LookUpHalf(tables.lower, distance);
    if (upperOnes == 0xFFFFFFFF) return LookUpHalf(tables.upper, upperAt);
    return _mm256_blendv_epi8(LookUpHalf(tables.lower, distance), LookUpHalf(tables.upper, upperAt), distance);
}

// Where a byte b plus an offset lands inside the texture, as the bounds
// that b must lie within; bounds of 255 and 0 let no byte in.
struct ByteBounds {
    std::uint8_t low;
    std::uint8_t high;
};

ByteBounds BoundsInside(std::int32_t offset)
{
    if (offset >= 256 || offset <= -256) return {255, 0};
    return {static_cast<std::uint8_t>(std::max(0, -offset)), static_cast<std::uint8_t>(std::min(255, 255 - offset))};
}

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t* at)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline __m256i Within(__m256i b, __m256i low, __m256i high)
{
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(b, low), b),
                            _mm256_cmpeq_epi8(_mm256_min_epu8(b, high), b));
}

// Rows 1 .. 199 as the sixteen-at-a-time rows do them, 32 pixels at a
// time with the ripples looked up in registers, in bytes: whether a texture
// position lies inside is a test of the byte it is made from against
// bounds, and inside, its two bytes are those sums taken modulo 256.
__attribute__((target("avx2"))) void LightRowsAvx2(std::uint8_t* out, const std::uint8_t* slopes,
                                                   const std::uint8_t* distance, const std::uint8_t* texels,
                                                   std::int32_t u, std::int32_t v)
{
    const RippleTables tables = MakeRippleTables();
    // Per column c: the bounds and the low byte of (c - 3) + U.
    alignas(32) std::uint8_t lowU[320], highU[320], columnU[320];
    for (std::int32_t column = 0; column < 320; ++column) {
        const std::int32_t offset = column - 3 + u;
        const ByteBounds bounds = BoundsInside(offset);
        lowU[column] = bounds.low;
        highU[column] = bounds.high;
        columnU[column] = static_cast<std::uint8_t>(offset);
    }
    alignas(32) std::uint16_t offset[320];
    alignas(32) std::uint8_t shown[320];
    for (std::int32_t row = 1; row < 200; ++row) {
        const std::int32_t o = 320 * row;
        const std::int32_t rowV = v - (199 - row);
        const ByteBounds boundsV = BoundsInside(rowV);
        const __m256i lowV = _mm256_set1_epi8(static_cast<char>(boundsV.low));
        const __m256i highV = _mm256_set1_epi8(static_cast<char>(boundsV.high));
        const __m256i byteV = _mm256_set1_epi8(static_cast<char>(rowV));
        for (int k = 0; k < 320; k += 32) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(slopes + o + k - 3));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(distance + o + k));
            const __m256i rippled = _mm256_add_epi8(LookUpRipples(tables, d), s);
            const __m256i inside =
                _mm256_and_si256(Within(rippled, Load32(lowU + k), Load32(highU + k)), Within(s, lowV, highV));
            _mm256_store_si256(reinterpret_cast<__m256i*>(shown + k), inside);
            // The unpacks work within each 128-bit lane; the permutes first
            // put the quarters that belong together in one lane.
            const __m256i tu = _mm256_permute4x64_epi64(_mm256_add_epi8(rippled, Load32(columnU + k)), 0xD8);
            const __m256i tv = _mm256_permute4x64_epi64(_mm256_add_epi8(s, byteV), 0xD8);
            _mm256_store_si256(reinterpret_cast<__m256i*>(offset + k), _mm256_unpacklo_epi8(tu, tv));
            _mm256_store_si256(reinterpret_cast<__m256i*>(offset + k + 16), _mm256_unpackhi_epi8(tu, tv));
        }
        FetchTexels(out + o, texels, offset);
        for (int k = 0; k < 320; k += 32) {
            auto* at = reinterpret_cast<__m256i*>(out + o + k);
            _mm256_storeu_si256(at, _mm256_and_si256(_mm256_loadu_si256(at), Load32(shown + k)));
        }
    }
}

// Rows 1 .. 199 as LightRowsAvx2 does them, 64 pixels at a time: the
// byte permute of two tables looks the ripples up 128 at once, and whether
// a position lies inside is kept as a bit a pixel.
#define CREDITS_VBMI_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))

CREDITS_VBMI_TARGET inline __mmask64 Within64(__m512i b, __m512i low, __m512i high)
{
    return _mm512_cmpge_epu8_mask(b, low) & _mm512_cmple_epu8_mask(b, high);
}

CREDITS_VBMI_TARGET void LightRowsVbmi(std::uint8_t* out, const std::uint8_t* slopes, const std::uint8_t* distance,
                                       const std::uint8_t* texels, std::int32_t u, std::int32_t v)
{
    __m512i ripples[4];
    for (int h = 0; h < 4; ++h) ripples[h] = _mm512_loadu_si512(WaveTable + 64 * h);
    alignas(64) std::uint8_t lowU[320], highU[320], columnU[320];
    for (std::int32_t column = 0; column < 320; ++column) {
        const std::int32_t offset = column - 3 + u;
        const ByteBounds bounds = BoundsInside(offset);
        lowU[column] = bounds.low;
        highU[column] = bounds.high;
        columnU[column] = static_cast<std::uint8_t>(offset);
    }
    // The unpacks work within each 128-bit quarter: the quarters' halves
    // are put back in order, the first four of them, then the last four.
    const __m512i firstHalves = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i lastHalves = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    alignas(64) std::uint16_t offset[320];
    __mmask64 shown[5];
    for (std::int32_t row = 1; row < 200; ++row) {
        const std::int32_t o = 320 * row;
        const std::int32_t rowV = v - (199 - row);
        const ByteBounds boundsV = BoundsInside(rowV);
        const __m512i lowV = _mm512_set1_epi8(static_cast<char>(boundsV.low));
        const __m512i highV = _mm512_set1_epi8(static_cast<char>(boundsV.high));
        const __m512i byteV = _mm512_set1_epi8(static_cast<char>(rowV));
        for (int k = 0; k < 320; k += 64) {
            const __m512i s = _mm512_loadu_si512(slopes + o + k - 3);
            const __m512i d = _mm512_loadu_si512(distance + o + k);
            const __m512i low = _mm512_permutex2var_epi8(ripples[0], d, ripples[1]);
            const __m512i high = _mm512_permutex2var_epi8(ripples[2], d, ripples[3]);
            const __m512i rippled = _mm512_add_epi8(_mm512_mask_blend_epi8(_mm512_movepi8_mask(d), low, high), s);
            shown[k / 64] =
                Within64(rippled, _mm512_load_si512(lowU + k), _mm512_load_si512(highU + k)) & Within64(s, lowV, highV);
            const __m512i tu = _mm512_add_epi8(rippled, _mm512_load_si512(columnU + k));
            const __m512i tv = _mm512_add_epi8(s, byteV);
            const __m512i first = _mm512_unpacklo_epi8(tu, tv);
            const __m512i second = _mm512_unpackhi_epi8(tu, tv);
            _mm512_store_si512(offset + k, _mm512_permutex2var_epi64(first, firstHalves, second));
            _mm512_store_si512(offset + k + 32, _mm512_permutex2var_epi64(first, lastHalves, second));
        }
        FetchTexels(out + o, texels, offset);
        for (int k = 0; k < 320; k += 64) {
            std::uint8_t* at = out + o + k;
            _mm512_storeu_si512(at, _mm512_maskz_mov_epi8(shown[k / 64], _mm512_loadu_si512(at)));
        }
    }
}
#endif

}  // namespace

void LightReliefScalar(Page& frame, const Page& relief, const Page& distances, const Page& spot, std::int32_t u,
                       std::int32_t v)
{
    for (std::int32_t row = 0; row < 200; ++row) {
        // v falls by one per row further from the bottom.
        const std::int32_t rowV = v - (199 - row);
        for (std::int32_t column = 0; column < 320; ++column) {
            const std::int32_t o = 320 * row + column;
            if (o < FirstLitOffset) continue;
            const std::uint8_t s = relief[static_cast<std::uint16_t>(o - 3)];
            const std::int8_t ripple = WaveTable[distances[static_cast<std::uint16_t>(o)]];
            frame[static_cast<std::uint16_t>(o)] = LitTexel(spot.data(), s, ripple, column, u, rowV);
        }
    }
}

void LightRelief(Page& frame, const Page& relief, const Page& distances, const Page& spot, std::int32_t u,
                 std::int32_t v)
{
#if defined(__SSE2__)
    const bool apart = !RangesOverlap(frame.data(), PageBytes, relief.data(), PageBytes) &&
        !RangesOverlap(frame.data(), PageBytes, distances.data(), PageBytes) &&
        !RangesOverlap(frame.data(), PageBytes, spot.data(), PageBytes) &&
        !RangesOverlap(frame.data(), PageBytes, WaveTable, 256);
    if (apart && u > -LightOffsetLimit && u < LightOffsetLimit && v > -LightOffsetLimit && v < LightOffsetLimit) {
        // Every offset lies below 64000, so none wraps. Row 0 (whose first
        // four bytes are kept) one pixel at a time; every other row in three
        // passes: the ripples looked up, then the texture positions and
        // whether they fall inside it sixteen at a time, each eight fetched
        // straight from their lanes, then the black outside the texture.
        const std::uint8_t* slopes = relief.data();
        const std::uint8_t* distance = distances.data();
        const std::uint8_t* texels = spot.data();
        std::uint8_t* out = frame.data();
        for (std::int32_t column = FirstLitOffset; column < 320; ++column) {
            out[column] = LitTexel(texels, slopes[column - 3], WaveTable[distance[column]], column, u, v - 199);
        }
#if defined(CREDITS_AVX2)
        if (CanUseAvx512Vbmi()) {
            LightRowsVbmi(out, slopes, distance, texels, u, v);
            return;
        }
        if (CanUseAvx2()) {
            LightRowsAvx2(out, slopes, distance, texels, u, v);
            return;
        }
#endif
        alignas(16) std::uint8_t ripples[320];
        alignas(16) std::uint8_t shown[320];
        const __m128i zero = _mm_setzero_si128();
        const __m128i highByte = _mm_set1_epi16(static_cast<short>(0xFF00));
        const __m128i lowByte = _mm_set1_epi16(0x00FF);
        const __m128i eight = _mm_set1_epi16(8);
        for (std::int32_t row = 1; row < 200; ++row) {
            const std::int32_t o = 320 * row;
            const std::int32_t rowV = v - (199 - row);
            for (int k = 0; k < 320; ++k) ripples[k] = static_cast<std::uint8_t>(WaveTable[distance[o + k]]);
            const __m128i rowVs = _mm_set1_epi16(static_cast<short>(rowV));
            __m128i columns =
                _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<short>(u - 3)));
            for (int k = 0; k < 320; k += 16) {
                const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slopes + o + k - 3));
                const __m128i rippled = _mm_add_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(ripples + k)), s);
                __m128i inside[2];
                for (int half = 0; half < 2; ++half) {
                    const __m128i r = half == 0 ? _mm_unpacklo_epi8(rippled, zero) : _mm_unpackhi_epi8(rippled, zero);
                    const __m128i sv = half == 0 ? _mm_unpacklo_epi8(s, zero) : _mm_unpackhi_epi8(s, zero);
                    const __m128i tu = _mm_add_epi16(r, columns);
                    const __m128i tv = _mm_add_epi16(sv, rowVs);
                    inside[half] = _mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(tu, tv), highByte), zero);
                    const __m128i at = _mm_or_si128(_mm_slli_epi16(tv, 8), _mm_and_si128(tu, lowByte));
                    LookUpEightBytes(out + o + k + 8 * half, texels, at);
                    columns = _mm_add_epi16(columns, eight);
                }
                _mm_store_si128(reinterpret_cast<__m128i*>(shown + k), _mm_packs_epi16(inside[0], inside[1]));
            }
            // The texels first, then the black outside the texture sixteen at
            // a time: the one-by-one fetches then only load and store.
            for (int k = 0; k < 320; k += 16) {
                auto* at = reinterpret_cast<__m128i*>(out + o + k);
                _mm_storeu_si128(
                    at,
                    _mm_and_si128(_mm_loadu_si128(at), _mm_load_si128(reinterpret_cast<const __m128i*>(shown + k))));
            }
        }
        return;
    }
#endif
    LightReliefScalar(frame, relief, distances, spot, u, v);
}
