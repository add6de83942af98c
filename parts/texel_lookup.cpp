#include "parts/texel_lookup.h"

#include <cstring>

// AVX2 and AVX-512 are compiled in for the functions that ask for them and
// used only when the processor has them.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TEXEL_LOOKUP_AVX2 1
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/cpu_features.h"
#include "gfx/lane_lookup.h"

void LookUpTexelsPlain(std::uint8_t* out, const std::uint8_t* angles, const std::uint8_t* depths, std::uint32_t count,
                       const TexelShifts& shifts, const std::uint8_t* texture)
{
    // Each angle's offset with its row in the high byte: adding depth * 256
    // in 16 bits wraps the row and leaves the column.
    std::uint16_t angleBase[256];
    for (int a = 0; a < 256; ++a) {
        angleBase[a] = static_cast<std::uint16_t>(256 * shifts.row[a] + static_cast<std::uint8_t>(a + shifts.column));
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        out[k] = texture[static_cast<std::uint16_t>(angleBase[angles[k]] + 256 * depths[k])];
    }
}

#if defined(TEXEL_LOOKUP_AVX2)
namespace {

// The pixels of one batch: their texel offsets are made together.
constexpr std::uint32_t Lanes = 32;

// The texels of a batch's offsets, each fetched and stored as one byte: a
// load, a load and a store a pixel, fewer operations than gathering eight
// into a word with shifts.
inline void FetchTexels(std::uint8_t* texels, const std::uint16_t* from, std::uint32_t lanes,
                        const std::uint8_t* texture)
{
#pragma GCC unroll 16
    for (std::uint32_t k = 0; k < lanes; ++k) texels[k] = texture[from[k]];
}

// The row shifts as sixteen tables of sixteen, each in both halves of a
// register, for the byte shuffle that looks up by the low four bits.
struct RowParts {
    __m256i part[16];
};

// row[x] for 32 bytes x without a gather: the sixteen tables looked up by
// the low four bits, then narrowed to one by the bits 4, 5, 6 and 7 in
// turn, each moved to the top bit that the byte blend reads.
__attribute__((target("avx2"))) inline __m256i LookUpRow(const RowParts& p, __m256i x)
{
    const __m256i low = _mm256_and_si256(x, _mm256_set1_epi8(15));
    const __m256i bit4 = _mm256_slli_epi16(x, 3);
    const __m256i bit5 = _mm256_slli_epi16(x, 2);
    const __m256i bit6 = _mm256_slli_epi16(x, 1);
    __m256i level[8];
    for (int h = 0; h < 8; ++h) {
        level[h] = _mm256_blendv_epi8(_mm256_shuffle_epi8(p.part[2 * h], low),
                                      _mm256_shuffle_epi8(p.part[2 * h + 1], low), bit4);
    }
    for (int h = 0; h < 4; ++h) level[h] = _mm256_blendv_epi8(level[2 * h], level[2 * h + 1], bit5);
    for (int h = 0; h < 2; ++h) level[h] = _mm256_blendv_epi8(level[2 * h], level[2 * h + 1], bit6);
    return _mm256_blendv_epi8(level[0], level[1], x);
}

__attribute__((target("avx2"))) void LookUpTexelsAvx2(std::uint8_t* out, const std::uint8_t* angles,
                                                      const std::uint8_t* depths, std::uint32_t count,
                                                      const TexelShifts& shifts, const std::uint8_t* texture)
{
    RowParts parts;
    for (int h = 0; h < 16; ++h) {
        parts.part[h] =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(shifts.row + 16 * h)));
    }
    const __m256i column = _mm256_set1_epi8(static_cast<char>(shifts.column));
    // The offsets of one batch are made while the texels of the one before
    // are fetched, so that the shuffles and the fetches overlap.
    alignas(32) std::uint16_t offset[2][Lanes];
    auto make = [&](std::uint32_t at, std::uint16_t * into) __attribute__((target("avx2")))
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(angles + at));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(depths + at));
        const __m256i row = _mm256_add_epi8(d, LookUpRow(parts, a));
        const __m256i col = _mm256_add_epi8(a, column);
        // Column in the low byte, row in the high; the unpacks work within
        // each half of the registers, so the halves are put back in order.
        const __m256i first = _mm256_unpacklo_epi8(col, row);
        const __m256i second = _mm256_unpackhi_epi8(col, row);
        _mm256_store_si256(reinterpret_cast<__m256i*>(into), _mm256_permute2x128_si256(first, second, 0x20));
        _mm256_store_si256(reinterpret_cast<__m256i*>(into + 16), _mm256_permute2x128_si256(first, second, 0x31));
    };
    const std::uint32_t batches = count / Lanes;
    if (batches > 0) make(0, offset[0]);
    for (std::uint32_t g = 0; g < batches; ++g) {
        if (g + 1 < batches) make((g + 1) * Lanes, offset[(g + 1) & 1]);
        FetchTexels(out + g * Lanes, offset[g & 1], Lanes, texture);
    }
    const std::uint32_t done = batches * Lanes;
    if (done < count) LookUpTexelsPlain(out + done, angles + done, depths + done, count - done, shifts, texture);
}

// The pixels of one batch with AVX-512: twice the AVX2 batch.
constexpr std::uint32_t WideLanes = 64;

#define TEXEL_LOOKUP_VBMI_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))

// row[x] for 64 bytes x: VBMI's two-table byte permute looks up 128
// entries at once by the low seven bits, and bit 7 picks the half.
TEXEL_LOOKUP_VBMI_TARGET inline __m512i LookUpRowVbmi(const __m512i* table, __m512i x)
{
    const __m512i low = _mm512_permutex2var_epi8(table[0], x, table[1]);
    const __m512i high = _mm512_permutex2var_epi8(table[2], x, table[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

TEXEL_LOOKUP_VBMI_TARGET void LookUpTexelsVbmi(std::uint8_t* out, const std::uint8_t* angles,
                                               const std::uint8_t* depths, std::uint32_t count,
                                               const TexelShifts& shifts, const std::uint8_t* texture)
{
    __m512i table[4];
    for (int h = 0; h < 4; ++h) table[h] = _mm512_loadu_si512(shifts.row + 64 * h);
    const __m512i column = _mm512_set1_epi8(static_cast<char>(shifts.column));
    // The unpacks work within each 128-bit quarter: the quarters' halves
    // are put back in order, the first four of them, then the last four.
    const __m512i firstHalves = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i lastHalves = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    // As in the AVX2 form, one batch's offsets are made while the texels
    // of the one before are fetched.
    alignas(64) std::uint16_t offset[2][WideLanes];
    auto make = [&](std::uint32_t at, std::uint16_t* into) TEXEL_LOOKUP_VBMI_TARGET {
        const __m512i a = _mm512_loadu_si512(angles + at);
        const __m512i d = _mm512_loadu_si512(depths + at);
        const __m512i row = _mm512_add_epi8(d, LookUpRowVbmi(table, a));
        const __m512i col = _mm512_add_epi8(a, column);
        const __m512i first = _mm512_unpacklo_epi8(col, row);
        const __m512i second = _mm512_unpackhi_epi8(col, row);
        _mm512_store_si512(into, _mm512_permutex2var_epi64(first, firstHalves, second));
        _mm512_store_si512(into + 32, _mm512_permutex2var_epi64(first, lastHalves, second));
    };
    const std::uint32_t batches = count / WideLanes;
    if (batches > 0) make(0, offset[0]);
    for (std::uint32_t g = 0; g < batches; ++g) {
        if (g + 1 < batches) make((g + 1) * WideLanes, offset[(g + 1) & 1]);
        FetchTexels(out + g * WideLanes, offset[g & 1], WideLanes, texture);
    }
    const std::uint32_t done = batches * WideLanes;
    if (done < count) LookUpTexelsAvx2(out + done, angles + done, depths + done, count - done, shifts, texture);
}

}  // namespace
#endif

#if defined(__SSE2__)
namespace {

// Without a byte permute the row shift costs sixteen shuffles a register
// (the page's case), so with SSE2 alone the shifts are applied to the
// texture instead: the frame's texels of angle a lie in a row of their own,
// sheared[256 a + d] the texel at depth d, which is the texture's column
// byte (a + column) turned by row[a], and every pixel is one fetch by its
// angle and depth side by side. The columns are made once for a texture,
// each twice over so that a turned one is one copy, and kept with the bytes
// they were made from, which every call compares.
struct ShearedTexture {
    std::uint8_t source[65536];
    std::uint8_t columns[512 * 256];
    std::uint8_t sheared[65536];
    bool made = false;
};

bool SameTexture(const std::uint8_t* a, const std::uint8_t* b)
{
    __m128i differ = _mm_setzero_si128();
    for (std::uint32_t k = 0; k < 65536; k += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        differ = _mm_or_si128(differ, _mm_xor_si128(x, y));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
}

// The one frame thread's texture and its columns.
ShearedTexture& ColumnsOf(const std::uint8_t* texture)
{
    static ShearedTexture kept;
    if (!kept.made || !SameTexture(kept.source, texture)) {
        std::memcpy(kept.source, texture, sizeof kept.source);
        for (int column = 0; column < 256; ++column) {
            for (int row = 0; row < 512; ++row) kept.columns[512 * column + row] = texture[256 * (row & 255) + column];
        }
        kept.made = true;
    }
    return kept;
}

void LookUpTexelsSheared(std::uint8_t* out, const std::uint8_t* angles, const std::uint8_t* depths, std::uint32_t count,
                         const TexelShifts& shifts, const std::uint8_t* texture)
{
    ShearedTexture& t = ColumnsOf(texture);
    for (int a = 0; a < 256; ++a) {
        const std::uint8_t* from = t.columns + 512 * static_cast<std::uint8_t>(a + shifts.column) + shifts.row[a];
        std::uint8_t* to = t.sheared + 256 * a;
        for (int k = 0; k < 256; k += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
        }
    }
    std::uint32_t k = 0;
    for (; k + 16 <= count; k += 16) {
        // Depth in the low byte, angle in the high.
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(angles + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depths + k));
        LookUpEightBytes(out + k, t.sheared, _mm_unpacklo_epi8(d, a));
        LookUpEightBytes(out + k + 8, t.sheared, _mm_unpackhi_epi8(d, a));
    }
    for (; k < count; ++k) out[k] = t.sheared[256 * angles[k] + depths[k]];
}

}  // namespace
#endif

void LookUpTexels(std::uint8_t* out, const std::uint8_t* angles, const std::uint8_t* depths, std::uint32_t count,
                  const TexelShifts& shifts, const std::uint8_t* texture)
{
#if defined(TEXEL_LOOKUP_AVX2)
    if (CanUseAvx512Vbmi()) {
        LookUpTexelsVbmi(out, angles, depths, count, shifts, texture);
        return;
    }
    if (CanUseAvx2()) {
        LookUpTexelsAvx2(out, angles, depths, count, shifts, texture);
        return;
    }
#endif
#if defined(__SSE2__)
    LookUpTexelsSheared(out, angles, depths, count, shifts, texture);
#else
    LookUpTexelsPlain(out, angles, depths, count, shifts, texture);
#endif
}
