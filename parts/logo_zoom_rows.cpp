// The logo zoom's magnification: every frame row is one logo row resampled
// by the same columns.

// AVX2 is compiled in for the functions that ask for it and used only when
// the processor has it; in the page wasm's byte swizzle does the shuffle.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LOGO_ZOOM_SHUFFLE 1
#define LOGO_ZOOM_TARGET __attribute__((target("avx2")))
#define LOGO_ZOOM_VBMI 1
#define LOGO_ZOOM_VBMI_TARGET __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))
#elif defined(__wasm_simd128__)
#include <emmintrin.h>
#include <wasm_simd128.h>
#define LOGO_ZOOM_SHUFFLE 1
#define LOGO_ZOOM_TARGET
#endif

#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "parts/logo_zoom.h"

namespace {

constexpr int HalfWidth = 160;
constexpr int HalfHeight = 100;

// The source column of each x from the centre, the same on every row; it
// grows with x, so the row ends where it passes the picture's edge. Returns
// how many columns each half has.
int SourceColumns(std::uint16_t step, std::uint16_t (&source)[HalfWidth])
{
    int columns = 0;
    for (; columns < HalfWidth; ++columns) {
        const int sx = HalfWidth + step * (columns + 1) / 64;
        if (sx >= 2 * HalfWidth) break;
        source[columns] = static_cast<std::uint16_t>(sx);
    }
    return columns;
}

#if defined(LOGO_ZOOM_SHUFFLE) || defined(LOGO_ZOOM_VBMI)
// The logo column of every frame column reached, rising from left to
// right: 319 - sx on the left of the centre, sx on the right. Returns how
// many columns each half has, as SourceColumns.
int FrameColumnSources(std::uint16_t step, std::uint16_t (&at)[2 * HalfWidth])
{
    std::uint16_t source[HalfWidth];
    const int columns = SourceColumns(step, source);
    for (int x = 0; x < columns; ++x) {
        at[HalfWidth + x] = source[x];
        at[HalfWidth - 1 - x] = static_cast<std::uint16_t>(2 * HalfWidth - 1 - source[x]);
    }
    return columns;
}
#endif

// Calls draw(frame row, logo row) for every row that the step reaches. The
// upper half climbs from row 98 and the lower descends from row 99, so the
// upper one's last row (y = 99) would be row -1, above the picture: it is
// not drawn.
template <class Draw>
void ForEachRow(std::uint16_t step, Draw draw)
{
    for (int y = 0; y < HalfHeight; ++y) {
        const int sy = HalfHeight + step * (y + 1) / 64;
        if (sy >= 2 * HalfHeight) continue;
        if (y < HalfHeight - 1) draw(HalfHeight - 2 - y, 2 * HalfHeight - sy);
        draw(HalfHeight - 1 + y, sy);
    }
}

#if defined(LOGO_ZOOM_SHUFFLE)
// The bytes of b at the mask's indices, 0 where an index is 0x80: SSSE3's
// shuffle and wasm's swizzle agree on these.
LOGO_ZOOM_TARGET inline __m128i ShuffleBytes(__m128i b, __m128i mask)
{
#if defined(__wasm_simd128__)
    return static_cast<__m128i>(wasm_i8x16_swizzle(static_cast<v128_t>(b), static_cast<v128_t>(mask)));
#else
    return _mm_shuffle_epi8(b, mask);
#endif
}

// Where the shuffled rows may run: with AVX2 (which has SSSE3), and in the
// page always.
bool ShuffledRowsAllowed()
{
#if defined(__wasm_simd128__)
    return true;
#else
    return CanUseAvx2();
#endif
}

// The widest step of the zoom (a width of 511): a column moves at most 4
// source columns on and the two centre columns 7 apart, so 16 neighbouring
// frame columns read from at most 64 neighbouring logo bytes.
constexpr std::uint16_t WidestStep = 255;
constexpr int MaxBlocks = 4;

// Sixteen neighbouring frame columns: the logo bytes from first on, 16 a
// block, shuffled into place; a mask byte with its top bit set gives 0.
struct Chunk {
    std::uint16_t first;
    int blocks;
    __m128i mask[MaxBlocks];
};

// The chunk of the sixteen frame columns whose logo columns are at[0..15].
LOGO_ZOOM_TARGET inline Chunk ChunkAt(const std::uint16_t* at)
{
    Chunk chunk{};
    chunk.first = at[0];
    chunk.blocks = (at[15] - at[0]) / 16 + 1;
    for (int b = 0; b < chunk.blocks; ++b) {
        alignas(16) std::uint8_t mask[16];
        for (int k = 0; k < 16; ++k) {
            const int from = at[k] - chunk.first - 16 * b;
            mask[k] = static_cast<std::uint8_t>(from >= 0 && from < 16 ? from : 0x80);
        }
        chunk.mask[b] = _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
    }
    return chunk;
}

// One frame row from one logo row, the chunks from column left on. Every
// load lies inside the logo page: at most 15 bytes past the last column of
// row 199.
LOGO_ZOOM_TARGET void ZoomRowShuffled(const std::uint8_t* from, std::uint8_t* to, const Chunk* chunks, int chunkCount,
                                      int left)
{
    for (int n = 0; n < chunkCount; ++n) {
        const Chunk& chunk = chunks[n];
        const std::uint8_t* block = from + chunk.first;
        __m128i bytes = ShuffleBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), chunk.mask[0]);
        for (int b = 1; b < chunk.blocks; ++b) {
            const __m128i more = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * b));
            bytes = _mm_or_si128(bytes, ShuffleBytes(more, chunk.mask[b]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + left + 16 * n), bytes);
    }
}

LOGO_ZOOM_TARGET void ZoomLogoShuffled(const Page& logo, Page& frame, std::uint16_t step)
{
    std::uint16_t at[2 * HalfWidth];
    const int left = HalfWidth - FrameColumnSources(step, at), right = 2 * HalfWidth - left;
    Chunk chunks[2 * HalfWidth / 16];
    int chunkCount = 0;
    int c = left;
    for (; c + 16 <= right; c += 16) {
        chunks[chunkCount++] = ChunkAt(at + c);
    }
    const int tail = c;
    ForEachRow(step, [&](int frameRow, int logoRow) {
        ZoomRowShuffled(logo.data() + RowOffset[logoRow], frame.data() + RowOffset[frameRow], chunks, chunkCount, left);
        const std::uint8_t* from = logo.data() + RowOffset[logoRow];
        std::uint8_t* to = frame.data() + RowOffset[frameRow];
        for (int k = tail; k < right; ++k) to[k] = from[at[k]];
    });
}
#endif

#if defined(LOGO_ZOOM_VBMI)
// Sixty-four neighbouring frame columns that read from at most 256
// neighbouring logo bytes: the byte permute of two registers takes 128 of
// them at once, and the index's top bit picks the half.
struct WideChunk {
    std::uint16_t first;
    std::uint16_t column;
    __m512i index;
};

// The logo rows resampled 64 columns at a time where they reach across at
// most 256 logo bytes (every chunk but one that crosses the centre at the
// widest steps), sixteen at a time in the rest, and the last columns one by
// one. Every load lies inside the logo page: at most 255 bytes past the
// last column of row 199.
LOGO_ZOOM_VBMI_TARGET void ZoomLogoWide(const Page& logo, Page& frame, std::uint16_t step)
{
    std::uint16_t at[2 * HalfWidth];
    const int left = HalfWidth - FrameColumnSources(step, at), right = 2 * HalfWidth - left;
    WideChunk wide[2 * HalfWidth / 64];
    int wideCount = 0;
    Chunk narrow[2 * HalfWidth / 16];
    std::uint16_t narrowColumn[2 * HalfWidth / 16];
    int narrowCount = 0;
    int c = left;
    for (; c + 16 <= right; c += 16) {
        if (c + 64 <= right && at[c + 63] - at[c] < 256) {
            WideChunk& chunk = wide[wideCount++];
            chunk.first = at[c];
            chunk.column = static_cast<std::uint16_t>(c);
            alignas(64) std::uint8_t index[64];
            for (int k = 0; k < 64; ++k) index[k] = static_cast<std::uint8_t>(at[c + k] - at[c]);
            chunk.index = _mm512_load_si512(index);
            c += 48;
            continue;
        }
        narrow[narrowCount] = ChunkAt(at + c);
        narrowColumn[narrowCount++] = static_cast<std::uint16_t>(c);
    }
    const int tail = c;
    ForEachRow(step, [&](int frameRow, int logoRow) LOGO_ZOOM_VBMI_TARGET {
        const std::uint8_t* from = logo.data() + RowOffset[logoRow];
        std::uint8_t* to = frame.data() + RowOffset[frameRow];
        for (int n = 0; n < wideCount; ++n) {
            const WideChunk& chunk = wide[n];
            const std::uint8_t* block = from + chunk.first;
            const __m512i low =
                _mm512_permutex2var_epi8(_mm512_loadu_si512(block), chunk.index, _mm512_loadu_si512(block + 64));
            const __m512i high =
                _mm512_permutex2var_epi8(_mm512_loadu_si512(block + 128), chunk.index, _mm512_loadu_si512(block + 192));
            _mm512_storeu_si512(to + chunk.column, _mm512_mask_blend_epi8(_mm512_movepi8_mask(chunk.index), low, high));
        }
        for (int n = 0; n < narrowCount; ++n) ZoomRowShuffled(from, to, narrow + n, 1, narrowColumn[n]);
        for (int k = tail; k < right; ++k) to[k] = from[at[k]];
    });
}
#endif

}  // namespace

void ZoomLogoPlain(const Page& logo, Page& frame, std::uint16_t step)
{
    // No offset here goes past 64000, so none wraps.
    std::uint16_t source[HalfWidth];
    const int columns = SourceColumns(step, source);
    ForEachRow(step, [&](int frameRow, int logoRow) {
        const std::uint8_t* from = logo.data() + RowOffset[logoRow];
        std::uint8_t* to = frame.data() + RowOffset[frameRow] + HalfWidth;
        for (int x = 0; x < columns; ++x) {
            const std::uint16_t sx = source[x];
            to[x] = from[sx];
            to[-1 - x] = from[2 * HalfWidth - 1 - sx];
        }
    });
}

void ZoomLogo(const Page& logo, Page& frame, std::uint16_t step)
{
#if defined(LOGO_ZOOM_VBMI)
    if (step <= WidestStep && CanUseAvx512Vbmi()) {
        ZoomLogoWide(logo, frame, step);
        return;
    }
#endif
#if defined(LOGO_ZOOM_SHUFFLE)
    if (step <= WidestStep && ShuffledRowsAllowed()) {
        ZoomLogoShuffled(logo, frame, step);
        return;
    }
#endif
    ZoomLogoPlain(logo, frame, step);
}
