// The landscape's ray march: every column front to back over the height
// map, the rising terrain drawn upward as vertical runs.
#include <algorithm>
#include <cstring>

#include "gfx/pages.h"
#include "parts/run_data.h"
#include "parts/voxel_landscape.h"
#include "parts/voxel_quotient.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif
// AVX2 is compiled in for the functions that ask for it and used only when
// the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VOXEL_MARCH_AVX2 1
#endif

#include "gfx/cpu_features.h"

namespace {

constexpr std::uint8_t WaterBase = 128;
constexpr int LowestRow = 199;
// The last steps fade: a step's brightness is (170 - s) / 64 once that is
// below 1.
constexpr int FadeEnd = MarchSteps + 1;
constexpr int FadeSteps = 64;
// A sample writes its colour into the column in blocks of this many bytes,
// which covers the few rows (or none) that most samples add; the samples
// after it write over what lies beyond its rows.
constexpr int ShortRun = 16;

// A sample's colour: the last steps fade toward 0 within the colour's half
// of the palette.
inline std::uint8_t Faded(int c, int light)
{
    return static_cast<std::uint8_t>(c < WaterBase ? (c * light) >> 6 : (((c - WaterBase) * light) >> 6) + WaterBase);
}

// A column's ray: where it starts on the map and what it adds per step.
struct Ray {
    std::uint16_t px, py;
    std::int16_t dx, dy;
};

Ray ColumnRay(int x, const LandscapeView& view)
{
    // A field of view of 640 of the 2048 steps of a turn.
    const int d = (2 * (x - 159) + view.direction) & 2047;
    const std::int16_t dx = SinInt[d], dy = CosInt[d];
    return {static_cast<std::uint16_t>(view.column + 8 * dx), static_cast<std::uint16_t>(view.row + 8 * dy), dx, dy};
}

// The columns of a band go side by side, one in each 16-bit lane, and the
// steps one after another: each step is one register of the band, so the
// top so far is a running maximum down the steps, with no shuffles, and
// the rows come out as the frame's rows.
constexpr int Band = 16;
// The perspective's factors (TerrainMap) go by pairs of bands, then by
// step: a step's 32 floats are the first eight of each band, then the last
// eight of each, so that thirty-two columns side by side load each half
// whole, and a band of sixteen takes its eights from the two halves.
constexpr int FactorStride = 2 * Band;

#if defined(__SSE2__)

// Rows counted from the bottom that a sample may start at: 0 .. 199.
constexpr int RowSlots = LowestRow + 1;
// Steps from the first faded one (index 106, light 63).
constexpr int FirstFaded = FadeEnd - FadeSteps;

// The offset of a band's last eight factors in a step's.
constexpr int LastEight = Band;

// The factors of the band of sixteen columns at x0, for its first step.
inline const float* BandFactors(const float* factors, int x0)
{
    return factors + MarchSteps * FactorStride * (x0 / FactorStride) + 8 * (x0 / Band % 2);
}

// What a band's samples leave: their marks and, for every row, the marks
// there.
// Sixteen columns, or with AVX-512 thirty-two.
template <int Width>
struct BandSamplesOf {
    // A sample's mark in the high half and where it goes in the low one:
    // its top before it, times Width, plus its column. A mark is the step
    // (from 1) in the high byte and its shade in the low one, with the top
    // bit flipped so that signed 16-bit order is the marks' order. Either
    // every sample, step after step, or only those that rise above the top
    // before them, in any order: no two of those in a column share a top.
    alignas(64) std::uint32_t places[MarchSteps * Width + 16];
    int placed;
    // The marks by row from the bottom.
    alignas(64) std::int16_t rows[RowSlots][Width];
    // Each column's rows filled.
    alignas(64) std::int16_t tops[Width];
};
using BandSamples = BandSamplesOf<Band>;

constexpr std::int16_t NoMark = -32768;

// The first step's mark before its shade: step 1 in the high byte, flipped.
constexpr std::int16_t FirstMark = 256 + NoMark;

// A band's rays as the lanes take them.
template <int Width>
struct BandRaysOf {
    alignas(64) std::int16_t px[Width], py[Width], dx[Width], dy[Width];
    alignas(64) std::int16_t lifts[Width];
};
using BandRays = BandRaysOf<Band>;

template <int Width>
void MakeBandRays(BandRaysOf<Width>& rays, int x0, const LandscapeView& view, const std::int16_t* bank)
{
    for (int j = 0; j < Width; ++j) {
        const Ray ray = ColumnRay(x0 + j, view);
        rays.px[j] = static_cast<std::int16_t>(ray.px);
        rays.py[j] = static_cast<std::int16_t>(ray.py);
        rays.dx[j] = ray.dx;
        rays.dy[j] = ray.dy;
        rays.lifts[j] = bank[x0 + j];
    }
}

// The maps read one step of every ray of the band at a time: neighbouring
// rays meet the same cache lines together, where one ray after another
// would lose them (the map rows, 512 bytes apart, crowd a few cache sets).
// The march reads a step some steps ahead of the one it works out, so that
// the loads overlap its arithmetic and their stores are done by the time it
// loads the step as a whole; the cells and readings of those steps go round
// small rings.
constexpr int ReadAhead = 8;
constexpr int Ring = 16;  // a power of 2
static_assert((Ring & (Ring - 1)) == 0 && ReadAhead < Ring);
// gcc would build the readings into registers lane by lane before storing
// them, which costs more than the stores.
#if defined(__GNUC__) && !defined(__clang__)
#define VOXEL_SCALAR_READS __attribute__((optimize("no-tree-slp-vectorize")))
#else
#define VOXEL_SCALAR_READS
#endif
template <int Width>
struct StepReadingsOf {
    alignas(64) std::uint16_t cells[Ring][Width];
    alignas(64) std::uint16_t found[Ring][Width];
};
using StepReadings = StepReadingsOf<Band>;

// The cells of step i (v 256 + u, in the ring) into its readings.
template <int Width>
VOXEL_SCALAR_READS inline void ReadStep(StepReadingsOf<Width>& ring, const std::uint16_t* merged, int i)
{
    const std::uint16_t* cells = ring.cells[i & (Ring - 1)];
    std::uint16_t* found = ring.found[i & (Ring - 1)];
#pragma GCC unroll 32
    for (int j = 0; j < Width; ++j) found[j] = merged[cells[j]];
}

// Each sample's mark into the row of its top before it. Of the samples
// with the same top before them, the last one is the one that rises above
// it (or none does), and it writes last.
template <int Width>
void ScatterMarks(BandSamplesOf<Width>& band, int most)
{
    std::int16_t* rows = &band.rows[0][0];
    for (int k = 0; k < most * Width; ++k) rows[k] = NoMark;
#pragma GCC unroll 4
    for (int k = 0; k < band.placed; ++k)
        rows[band.places[k] & 0xFFFF] = static_cast<std::int16_t>(band.places[k] >> 16);
}

// The sign-extended 32-bit lanes of eight 16-bit ones, the low four and the
// high four, in the order that _mm_packs_epi32 puts back.
inline __m128i WidenLow(__m128i v)
{
    return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
}
inline __m128i WidenHigh(__m128i v)
{
    return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
}

// Eight colours (one in each 16-bit lane) faded by a step's light: within
// the colour's half of the palette, ((c AND 127) light) >> 6 OR (c AND 128)
// is the faded colour.
inline __m128i FadeShades(__m128i colours, int light)
{
    const __m128i low = _mm_and_si128(colours, _mm_set1_epi16(127));
    const __m128i half = _mm_and_si128(colours, _mm_set1_epi16(WaterBase));
    return _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(low, _mm_set1_epi16(static_cast<short>(light))), 6), half);
}

// y = (32 (h - height + 2 (dist >> 6))) / ((dist >> 7) + 10) + lift for
// four samples, from the map's rise 2 (dist >> 6) and 32 over the divisor
// rounded up, in floats: h - height + rise is an integer well within 24
// bits, so every sum is exact, and the product truncates as the integer
// division (voxel_quotient.h: the factor 32 is a power of 2).
inline __m128i SampleRows(__m128i h32, __m128 height, __m128i lift, const float* rises, const float* reciprocals)
{
    const __m128 m = _mm_add_ps(_mm_cvtepi32_ps(h32), _mm_sub_ps(_mm_load_ps(rises), height));
    return _mm_add_epi32(TruncatedProduct(m, _mm_load_ps(reciprocals)), lift);
}

#if defined(__wasm_simd128__)
// In the browser, as with AVX2, only the samples that rise leave their
// marks: SSE2 has no shuffle by a table, wasm has one. For each set of four
// 32-bit lanes (a bit each), the bytes that bring the set's lanes to the
// front in order, and how many there are.
struct FourLanePacking {
    alignas(16) std::uint8_t order[16][16];
    std::uint8_t count[16];
    constexpr FourLanePacking() : order{}, count{}
    {
        for (int set = 0; set < 16; ++set) {
            int n = 0;
            for (int lane = 0; lane < 4; ++lane) {
                if (set >> lane & 1) {
                    for (int b = 0; b < 4; ++b) order[set][4 * n + b] = static_cast<std::uint8_t>(4 * lane + b);
                    ++n;
                }
            }
            count[set] = static_cast<std::uint8_t>(n);
        }
    }
};
constexpr FourLanePacking Packing4;

// Of four places and marks, those whose lane in rises is all ones, to
// places + placed; returns the new count.
inline int PackRises(std::uint32_t* places, int placed, __m128i pairs, __m128i rises)
{
    const int set = static_cast<int>(wasm_i32x4_bitmask(static_cast<v128_t>(rises)));
    wasm_v128_store(places + placed,
                    wasm_i8x16_swizzle(static_cast<v128_t>(pairs), wasm_v128_load(Packing4.order[set])));
    return placed + Packing4.count[set];
}
#endif

// Every sample's top before it and its mark, eight columns a register; the
// rows each column fills in band.tops. y is at most 199; saturating to 16
// bits keeps every y on its side of 0 and 199, which is all the running
// maximum asks of it.
VOXEL_SCALAR_READS void MarchBandSse2(BandSamples& band, const BandRays& rays, int height, const std::uint16_t* merged,
                                      const float* rises, const float* reciprocals)
{
    StepReadings ring;
    const __m128i columnBits = _mm_set1_epi16(0x00FF), rowBits = _mm_set1_epi16(static_cast<short>(0xFF00));
    __m128i px[2], py[2], dx[2], dy[2];
    for (int e = 0; e < 2; ++e) {
        px[e] = _mm_load_si128(reinterpret_cast<const __m128i*>(rays.px + 8 * e));
        py[e] = _mm_load_si128(reinterpret_cast<const __m128i*>(rays.py + 8 * e));
        dx[e] = _mm_load_si128(reinterpret_cast<const __m128i*>(rays.dx + 8 * e));
        dy[e] = _mm_load_si128(reinterpret_cast<const __m128i*>(rays.dy + 8 * e));
    }
    // The cells of step i, u = px >> 7 and v = py >> 7 both mod 256, and the
    // maps there.
    auto read = [&](int i) {
        for (int e = 0; e < 2; ++e) {
            px[e] = _mm_add_epi16(px[e], dx[e]);
            py[e] = _mm_add_epi16(py[e], dy[e]);
            const __m128i u = _mm_and_si128(_mm_srli_epi16(px[e], 7), columnBits);
            const __m128i v = _mm_and_si128(_mm_slli_epi16(py[e], 1), rowBits);
            _mm_store_si128(reinterpret_cast<__m128i*>(ring.cells[i & (Ring - 1)] + 8 * e), _mm_or_si128(u, v));
        }
        ReadStep(ring, merged, i);
    };
    for (int i = 0; i < ReadAhead; ++i) read(i);

    const __m128 lowered = _mm_set1_ps(static_cast<float>(height));
    const __m128i lowest = _mm_set1_epi16(LowestRow);
    const __m128i low = _mm_set1_epi16(0x00FF);
    __m128i liftLow[2], liftHigh[2], lanes[2], top[2];
    for (int e = 0; e < 2; ++e) {
        const __m128i lifts = _mm_load_si128(reinterpret_cast<const __m128i*>(rays.lifts + 8 * e));
        liftLow[e] = WidenLow(lifts);
        liftHigh[e] = WidenHigh(lifts);
        lanes[e] = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        top[e] = _mm_setzero_si128();
    }
    lanes[1] = _mm_add_epi16(lanes[0], _mm_set1_epi16(8));
#if defined(__wasm_simd128__)
    int placed = 0;
#endif
    for (int i = 0; i < MarchSteps; ++i) {
        // The last steps read past the ray's end, cells on the map all the
        // same, which go unused.
        read(i + ReadAhead);
        for (int e = 0; e < 2; ++e) {
            const __m128i sample = _mm_load_si128(reinterpret_cast<const __m128i*>(ring.found[i & (Ring - 1)] + 8 * e));
            const __m128i h = _mm_and_si128(sample, low);
            // Columns 0-3 and 4-7 of the eight at 0 and 8 of the step's
            // factors, 8-11 and 12-15 at 4 and 12.
            const int factor = FactorStride * i + 4 * e;
            const __m128i yLow = SampleRows(_mm_unpacklo_epi16(h, _mm_setzero_si128()), lowered, liftLow[e],
                                            rises + factor, reciprocals + factor);
            const __m128i yHigh = SampleRows(_mm_unpackhi_epi16(h, _mm_setzero_si128()), lowered, liftHigh[e],
                                             rises + factor + LastEight, reciprocals + factor + LastEight);
            const __m128i y = _mm_min_epi16(_mm_packs_epi32(yLow, yHigh), lowest);
            const __m128i before = top[e];
            const __m128i place = _mm_add_epi16(_mm_slli_epi16(before, 4), lanes[e]);
            top[e] = _mm_max_epi16(top[e], y);
            __m128i shade = _mm_srli_epi16(sample, 8);
            if (i >= FirstFaded) shade = FadeShades(shade, FadeEnd - 1 - i);
            const __m128i mark = _mm_add_epi16(shade, _mm_set1_epi16(static_cast<short>(FirstMark + 256 * i)));
#if defined(__wasm_simd128__)
            const __m128i risen = _mm_cmpgt_epi16(top[e], before);
            placed = PackRises(band.places, placed, _mm_unpacklo_epi16(place, mark), _mm_unpacklo_epi16(risen, risen));
            placed = PackRises(band.places, placed, _mm_unpackhi_epi16(place, mark), _mm_unpackhi_epi16(risen, risen));
#else
            std::uint32_t* at = band.places + Band * i + 8 * e;
            _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_unpacklo_epi16(place, mark));
            _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), _mm_unpackhi_epi16(place, mark));
#endif
        }
    }
    for (int e = 0; e < 2; ++e) _mm_store_si128(reinterpret_cast<__m128i*>(band.tops + 8 * e), top[e]);
#if defined(__wasm_simd128__)
    band.placed = placed;
#else
    band.placed = MarchSteps * Band;
#endif
}

// The rows that the band's columns fill into the frame at column x0: every
// row's mark is the greatest of its own and those below it, its shade in
// the low byte; row k of column j only where k < tops[j], the frame as it
// was elsewhere.
void WriteBandSse2(std::uint8_t* picture, int x0, const BandSamples& band, int most)
{
    const __m128i topLow = _mm_load_si128(reinterpret_cast<const __m128i*>(band.tops));
    const __m128i topHigh = _mm_load_si128(reinterpret_cast<const __m128i*>(band.tops + 8));
    const __m128i tops = _mm_packus_epi16(topLow, topHigh);
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0x00FF);
    __m128i lastLow = _mm_set1_epi16(NoMark), lastHigh = lastLow;
    for (int k = 0; k < most; ++k) {
        lastLow = _mm_max_epi16(lastLow, _mm_load_si128(reinterpret_cast<const __m128i*>(band.rows[k])));
        lastHigh = _mm_max_epi16(lastHigh, _mm_load_si128(reinterpret_cast<const __m128i*>(band.rows[k] + 8)));
        const __m128i shades = _mm_packus_epi16(_mm_and_si128(lastLow, low), _mm_and_si128(lastHigh, low));
        auto* at = reinterpret_cast<__m128i*>(picture + RowOffset[LowestRow - k] + x0);
        const __m128i keep = _mm_cmpeq_epi8(_mm_subs_epu8(tops, _mm_set1_epi8(static_cast<char>(k))), zero);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(at)), _mm_andnot_si128(keep, shades)));
    }
}

// The greatest of a band's tops.
template <int Width>
int MostRows(const BandSamplesOf<Width>& band)
{
    return *std::max_element(band.tops, band.tops + Width);
}

VOXEL_SCALAR_READS void MarchTerrainSse2(Page& frame, const TerrainMap& map, const LandscapeView& view,
                                         const std::int16_t* bank)
{
    static_assert(LandscapeColumns % Band == 0);
    BandSamples band;
    BandRays rays;
    for (int x0 = 0; x0 < LandscapeColumns; x0 += Band) {
        MakeBandRays(rays, x0, view, bank);
        MarchBandSse2(band, rays, view.height, map.cells, BandFactors(map.rises, x0), BandFactors(map.reciprocals, x0));
        const int most = MostRows(band);
        ScatterMarks(band, most);
        WriteBandSse2(frame.data(), x0, band, most);
    }
}

#if defined(VOXEL_MARCH_AVX2)

#define VOXEL_AVX2 __attribute__((target("avx2")))

// The band's sixteen columns in one register. AVX2's unpacks and packs keep
// to their 128-bit halves, so the 32-bit lanes hold columns 0-3 and 8-11
// (the low ones) and 4-7 and 12-15 (the high ones), and the pack puts them
// back in order.
// For each set of eight lanes (a bit each), the lanes of the set to the
// front in order, and how many there are.
struct LanePacking {
    std::uint64_t order[256];
    std::uint8_t count[256];
    constexpr LanePacking() : order{}, count{}
    {
        for (int set = 0; set < 256; ++set) {
            int n = 0;
            for (int lane = 0; lane < 8; ++lane) {
                if (set >> lane & 1) order[set] |= std::uint64_t(lane) << 8 * n++;
            }
            count[set] = static_cast<std::uint8_t>(n);
        }
    }
    VOXEL_AVX2 __m256i Order(int set) const
    {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(order + set)));
    }
};
constexpr LanePacking Packing;

VOXEL_AVX2 inline __m256i WidenLow2(__m256i v)
{
    return _mm256_srai_epi32(_mm256_unpacklo_epi16(v, v), 16);
}
VOXEL_AVX2 inline __m256i WidenHigh2(__m256i v)
{
    return _mm256_srai_epi32(_mm256_unpackhi_epi16(v, v), 16);
}

VOXEL_AVX2 inline __m256i SampleRows2(__m256i h32, __m256 height, __m256i lift, const float* rises,
                                      const float* reciprocals)
{
    const __m256 m = _mm256_add_ps(_mm256_cvtepi32_ps(h32), _mm256_sub_ps(_mm256_load_ps(rises), height));
    return _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(m, _mm256_load_ps(reciprocals))), lift);
}

// No vectorising of the reads: built up lane by lane they cost more.
// The rays a step on, their cells and the maps there.
VOXEL_AVX2 VOXEL_SCALAR_READS inline void ReadStepAvx2(StepReadings& ring, __m256i& px, __m256i& py, __m256i dx,
                                                       __m256i dy, const std::uint16_t* merged, int i)
{
    px = _mm256_add_epi16(px, dx);
    py = _mm256_add_epi16(py, dy);
    const __m256i u = _mm256_and_si256(_mm256_srli_epi16(px, 7), _mm256_set1_epi16(0x00FF));
    const __m256i v = _mm256_and_si256(_mm256_slli_epi16(py, 1), _mm256_set1_epi16(static_cast<short>(0xFF00)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(ring.cells[i & (Ring - 1)]), _mm256_or_si256(u, v));
    ReadStep(ring, merged, i);
}

VOXEL_AVX2 VOXEL_SCALAR_READS void MarchBandAvx2(BandSamples& band, const BandRays& rays, int height,
                                                 const std::uint16_t* merged, const float* rises,
                                                 const float* reciprocals)
{
    StepReadings ring;
    __m256i px = _mm256_load_si256(reinterpret_cast<const __m256i*>(rays.px));
    __m256i py = _mm256_load_si256(reinterpret_cast<const __m256i*>(rays.py));
    const __m256i dx = _mm256_load_si256(reinterpret_cast<const __m256i*>(rays.dx));
    const __m256i dy = _mm256_load_si256(reinterpret_cast<const __m256i*>(rays.dy));
    for (int i = 0; i < ReadAhead; ++i) ReadStepAvx2(ring, px, py, dx, dy, merged, i);
    const __m256 lowered = _mm256_set1_ps(static_cast<float>(height));
    const __m256i lowest = _mm256_set1_epi16(LowestRow);
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i lifts = _mm256_load_si256(reinterpret_cast<const __m256i*>(rays.lifts));
    const __m256i liftLow = WidenLow2(lifts), liftHigh = WidenHigh2(lifts);
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m256i top = _mm256_setzero_si256();
    int placed = 0;
    for (int i = 0; i < MarchSteps; ++i) {
        ReadStepAvx2(ring, px, py, dx, dy, merged, i + ReadAhead);
        const __m256i sample = _mm256_load_si256(reinterpret_cast<const __m256i*>(ring.found[i & (Ring - 1)]));
        const __m256i h = _mm256_and_si256(sample, low);
        const int factor = FactorStride * i;
        const __m256i yLow = SampleRows2(_mm256_unpacklo_epi16(h, _mm256_setzero_si256()), lowered, liftLow,
                                         rises + factor, reciprocals + factor);
        const __m256i yHigh = SampleRows2(_mm256_unpackhi_epi16(h, _mm256_setzero_si256()), lowered, liftHigh,
                                          rises + factor + LastEight, reciprocals + factor + LastEight);
        const __m256i y = _mm256_min_epi16(_mm256_packs_epi32(yLow, yHigh), lowest);
        const __m256i before = top;
        const __m256i place = _mm256_add_epi16(_mm256_slli_epi16(before, 4), lanes);
        top = _mm256_max_epi16(top, y);
        __m256i shade = _mm256_srli_epi16(sample, 8);
        if (i >= FirstFaded) {
            const __m256i faded =
                _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(shade, _mm256_set1_epi16(127)),
                                                     _mm256_set1_epi16(static_cast<short>(FadeEnd - 1 - i))),
                                  6);
            shade = _mm256_or_si256(faded, _mm256_and_si256(shade, _mm256_set1_epi16(WaterBase)));
        }
        const __m256i mark = _mm256_add_epi16(shade, _mm256_set1_epi16(static_cast<short>(FirstMark + 256 * i)));
        // Only the samples that rise, packed to the front of each eight.
        const __m256i rises = _mm256_cmpgt_epi16(top, before);
        const int risesLow = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_unpacklo_epi16(rises, rises)));
        const int risesHigh = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_unpackhi_epi16(rises, rises)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(band.places + placed),
                            _mm256_permutevar8x32_epi32(_mm256_unpacklo_epi16(place, mark), Packing.Order(risesLow)));
        placed += Packing.count[risesLow];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(band.places + placed),
                            _mm256_permutevar8x32_epi32(_mm256_unpackhi_epi16(place, mark), Packing.Order(risesHigh)));
        placed += Packing.count[risesHigh];
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(band.tops), top);
    band.placed = placed;
}

VOXEL_AVX2 void WriteBandAvx2(std::uint8_t* picture, int x0, const BandSamples& band, int most)
{
    const __m128i tops = _mm_packus_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(band.tops)),
                                          _mm_load_si128(reinterpret_cast<const __m128i*>(band.tops + 8)));
    const __m256i low = _mm256_set1_epi16(0x00FF);
    __m256i last = _mm256_set1_epi16(NoMark);
    for (int k = 0; k < most; ++k) {
        last = _mm256_max_epi16(last, _mm256_load_si256(reinterpret_cast<const __m256i*>(band.rows[k])));
        const __m256i bytes = _mm256_and_si256(last, low);
        // The pack keeps to halves: its 64-bit parts 0 and 2 are the row.
        const __m128i shades =
            _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(bytes, bytes), 0x08));
        auto* at = reinterpret_cast<__m128i*>(picture + RowOffset[LowestRow - k] + x0);
        const __m128i keep =
            _mm_cmpeq_epi8(_mm_subs_epu8(tops, _mm_set1_epi8(static_cast<char>(k))), _mm_setzero_si128());
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(at)), _mm_andnot_si128(keep, shades)));
    }
}

VOXEL_AVX2 VOXEL_SCALAR_READS void MarchTerrainAvx2(Page& frame, const TerrainMap& map, const LandscapeView& view,
                                                    const std::int16_t* bank)
{
    BandSamples band;
    BandRays rays;
    for (int x0 = 0; x0 < LandscapeColumns; x0 += Band) {
        MakeBandRays(rays, x0, view, bank);
        MarchBandAvx2(band, rays, view.height, map.cells, BandFactors(map.rises, x0), BandFactors(map.reciprocals, x0));
        const int most = MostRows(band);
        ScatterMarks(band, most);
        WriteBandAvx2(frame.data(), x0, band, most);
    }
}

#define VOXEL_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,bmi2")))
// gcc 12's AVX-512 headers start some results from an undefined register
// and then warn of it where they are inlined into a function of this kind.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Thirty-two columns in one register, two bands of sixteen. The unpacks
// keep to 128-bit quarters, so the low 32-bit lanes hold columns 0-3, 8-11,
// 16-19 and 24-27 (the first eight of each band's factors for a step) and
// the high ones 4-7, 12-15, 20-23 and 28-31 (the last eight).
constexpr int WideBand = 2 * Band;
using WideSamples = BandSamplesOf<WideBand>;
using WideRays = BandRaysOf<WideBand>;
using WideReadings = StepReadingsOf<WideBand>;

VOXEL_AVX512 inline void ReadStepAvx512(WideReadings& ring, __m512i& px, __m512i& py, __m512i dx, __m512i dy,
                                        const std::uint16_t* merged, int i)
{
    px = _mm512_add_epi16(px, dx);
    py = _mm512_add_epi16(py, dy);
    const __m512i u = _mm512_and_si512(_mm512_srli_epi16(px, 7), _mm512_set1_epi16(0x00FF));
    const __m512i v = _mm512_and_si512(_mm512_slli_epi16(py, 1), _mm512_set1_epi16(static_cast<short>(0xFF00)));
    std::uint16_t* cells = ring.cells[i & (Ring - 1)];
    _mm512_store_si512(cells, _mm512_or_si512(u, v));
    // Read here, not through ReadStep, whose optimisation settings would
    // keep it from being inlined.
    std::uint16_t* found = ring.found[i & (Ring - 1)];
#pragma GCC unroll 32
    for (int j = 0; j < WideBand; ++j) found[j] = merged[cells[j]];
}

VOXEL_AVX512 inline __m512i SampleRows4(__m512i h32, __m512 height, __m512i lift, __m512 rises, __m512 reciprocals)
{
    const __m512 m = _mm512_add_ps(_mm512_cvtepi32_ps(h32), _mm512_sub_ps(rises, height));
    return _mm512_add_epi32(_mm512_cvttps_epi32(_mm512_mul_ps(m, reciprocals)), lift);
}

VOXEL_AVX512 void MarchBandAvx512(WideSamples& band, const WideRays& rays, int height, const std::uint16_t* merged,
                                  const float* rises, const float* reciprocals)
{
    WideReadings ring;
    __m512i px = _mm512_load_si512(rays.px);
    __m512i py = _mm512_load_si512(rays.py);
    const __m512i dx = _mm512_load_si512(rays.dx);
    const __m512i dy = _mm512_load_si512(rays.dy);
    for (int i = 0; i < ReadAhead; ++i) ReadStepAvx512(ring, px, py, dx, dy, merged, i);
    const __m512 lowered = _mm512_set1_ps(static_cast<float>(height));
    const __m512i lowest = _mm512_set1_epi16(LowestRow);
    const __m512i low = _mm512_set1_epi16(0x00FF);
    const __m512i lifts = _mm512_load_si512(rays.lifts);
    const __m512i liftLow = _mm512_srai_epi32(_mm512_unpacklo_epi16(lifts, lifts), 16);
    const __m512i liftHigh = _mm512_srai_epi32(_mm512_unpackhi_epi16(lifts, lifts), 16);
    alignas(64) static constexpr std::int16_t Columns[WideBand] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                                   11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                                   22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    const __m512i lanes = _mm512_load_si512(Columns);
    __m512i top = _mm512_setzero_si512();
    int placed = 0;
    for (int i = 0; i < MarchSteps; ++i) {
        ReadStepAvx512(ring, px, py, dx, dy, merged, i + ReadAhead);
        const __m512i sample = _mm512_load_si512(ring.found[i & (Ring - 1)]);
        const __m512i h = _mm512_and_si512(sample, low);
        const int factor = FactorStride * i;
        const __m512i yLow = SampleRows4(_mm512_unpacklo_epi16(h, _mm512_setzero_si512()), lowered, liftLow,
                                         _mm512_load_ps(rises + factor), _mm512_load_ps(reciprocals + factor));
        const __m512i yHigh =
            SampleRows4(_mm512_unpackhi_epi16(h, _mm512_setzero_si512()), lowered, liftHigh,
                        _mm512_load_ps(rises + factor + LastEight), _mm512_load_ps(reciprocals + factor + LastEight));
        const __m512i y = _mm512_min_epi16(_mm512_packs_epi32(yLow, yHigh), lowest);
        const __m512i before = top;
        const __m512i place = _mm512_add_epi16(_mm512_slli_epi16(before, 5), lanes);
        top = _mm512_max_epi16(top, y);
        __m512i shade = _mm512_srli_epi16(sample, 8);
        if (i >= FirstFaded) {
            const __m512i faded =
                _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(shade, _mm512_set1_epi16(127)),
                                                     _mm512_set1_epi16(static_cast<short>(FadeEnd - 1 - i))),
                                  6);
            shade = _mm512_or_si512(faded, _mm512_and_si512(shade, _mm512_set1_epi16(WaterBase)));
        }
        const __m512i mark = _mm512_add_epi16(shade, _mm512_set1_epi16(static_cast<short>(FirstMark + 256 * i)));
        // Only the samples that rise, packed to the front: the low pairs
        // are the columns of the mask's bits 0-3 of each eight.
        const std::uint32_t risen = _mm512_cmpgt_epi16_mask(top, before);
        const auto risenLow = static_cast<__mmask16>(_pext_u32(risen, 0x0F0F0F0F));
        const auto risenHigh = static_cast<__mmask16>(_pext_u32(risen, 0xF0F0F0F0));
        _mm512_storeu_si512(band.places + placed,
                            _mm512_maskz_compress_epi32(risenLow, _mm512_unpacklo_epi16(place, mark)));
        placed += __builtin_popcount(risenLow);
        _mm512_storeu_si512(band.places + placed,
                            _mm512_maskz_compress_epi32(risenHigh, _mm512_unpackhi_epi16(place, mark)));
        placed += __builtin_popcount(risenHigh);
    }
    _mm512_store_si512(band.tops, top);
    band.placed = placed;
}

VOXEL_AVX512 void WriteBandAvx512(std::uint8_t* picture, int x0, const WideSamples& band, int most)
{
    const __m256i tops = _mm512_cvtepi16_epi8(_mm512_load_si512(band.tops));
    __m512i last = _mm512_set1_epi16(NoMark);
    for (int k = 0; k < most; ++k) {
        last = _mm512_max_epi16(last, _mm512_load_si512(band.rows[k]));
        // Column j's row k only below its top.
        const __mmask32 drawn = _mm256_cmpgt_epu8_mask(tops, _mm256_set1_epi8(static_cast<char>(k)));
        _mm256_mask_storeu_epi8(picture + RowOffset[LowestRow - k] + x0, drawn, _mm512_cvtepi16_epi8(last));
    }
}

VOXEL_AVX512 void MarchTerrainAvx512(Page& frame, const TerrainMap& map, const LandscapeView& view,
                                     const std::int16_t* bank)
{
    static_assert(LandscapeColumns % WideBand == 0);
    WideSamples band;
    WideRays rays;
    for (int x0 = 0; x0 < LandscapeColumns; x0 += WideBand) {
        MakeBandRays(rays, x0, view, bank);
        MarchBandAvx512(band, rays, view.height, map.cells, BandFactors(map.rises, x0),
                        BandFactors(map.reciprocals, x0));
        const int most = MostRows(band);
        ScatterMarks(band, most);
        WriteBandAvx512(frame.data(), x0, band, most);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

#endif
// The plain march, a cell's height and colour read by heightAt and
// colourAt.
template <typename HeightAt, typename ColourAt>
void MarchPlain(Page& frame, const LandscapeView& view, const std::int16_t* bank, HeightAt heightAt, ColourAt colourAt)
{
    std::uint8_t* picture = frame.data();
    // The column from the bottom row up, then copied into the frame.
    alignas(16) std::uint8_t run[LowestRow + ShortRun];
    for (int x = 0; x < LandscapeColumns; ++x) {
        const Ray ray = ColumnRay(x, view);
        std::uint16_t px = ray.px, py = ray.py;
        const int step = ColumnStep[x];
        const int lift = bank[x];
        int dist = 1;
        int top = 0;  // rows filled, counted from the bottom
        for (int s = 1; s <= MarchSteps; ++s) {
            dist += step;
            px = static_cast<std::uint16_t>(px + ray.dx);
            py = static_cast<std::uint16_t>(py + ray.dy);
            const unsigned cell = (py >> 7 << 8 & 0xFF00u) | (px >> 7 & 0xFFu);
            // Far terrain rises toward the horizon through 2 (dist >> 6).
            // The numerator stays within -4320 .. 16576, well inside 16 bits.
            int y = (heightAt(cell) - view.height + 2 * (dist >> 6)) * 32 / ((dist >> 7) + 10) + lift;
            // A sample at or below top adds no rows.
            y = std::max(top, std::min(y, LowestRow));
            const int light = FadeEnd - s;
            std::uint8_t c = colourAt(cell);
            if (light < FadeSteps) c = Faded(c, light);
            // Rows top .. y - 1 counted from the bottom, with no branch on
            // whether the sample adds any.
            std::uint8_t block[ShortRun];
            std::memset(block, c, ShortRun);
            int k = top;
            do {
                std::memcpy(run + k, block, ShortRun);
                k += ShortRun;
            } while (k < y);
            top = y;
            // A full column hides the rest of the ray.
            if (top == LowestRow) break;
        }
        std::uint8_t* p = picture + RowOffset[LowestRow] + x;
        for (int k = 0; k < top; ++k, p -= 320) *p = run[k];
    }
}

}  // namespace

void MarchColumnsPlain(Page& frame, const Page& heights, const Page& colours, const LandscapeView& view,
                       const std::int16_t* bank)
{
    MarchPlain(
        frame, view, bank, [&](unsigned cell) { return heights.bytes[cell]; },
        [&](unsigned cell) { return colours.bytes[cell]; });
}

void MergeTerrain(TerrainMap& map, const Page& heights, const Page& colours)
{
#if defined(__SSE2__)
    for (std::uint32_t o = 0; o < PageBytes; o += 16) {
        const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heights.data() + o));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.data() + o));
        _mm_store_si128(reinterpret_cast<__m128i*>(map.cells + o), _mm_unpacklo_epi8(h, c));
        _mm_store_si128(reinterpret_cast<__m128i*>(map.cells + o + 8), _mm_unpackhi_epi8(h, c));
    }
#else
    for (std::uint32_t o = 0; o < PageBytes; ++o)
        map.cells[o] = static_cast<std::uint16_t>(heights.bytes[o] | colours.bytes[o] << 8);
#endif
    // The order of a pair of bands' columns in a step's factors.
    constexpr int Order[FactorStride] = {0, 1, 2, 3, 8,  9,  10, 11, 16, 17, 18, 19, 24, 25, 26, 27,
                                         4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31};
    static_assert(LandscapeColumns % FactorStride == 0);
    int k = 0;
    for (int x0 = 0; x0 < LandscapeColumns; x0 += FactorStride) {
        for (int s = 1; s <= MarchSteps; ++s) {
            for (const int j : Order) {
                const int dist = 1 + s * ColumnStep[x0 + j];
                map.rises[k] = static_cast<float>(2 * (dist >> 6));
                map.reciprocals[k] = 32 * RoundedUpReciprocal((dist >> 7) + 10);
                ++k;
            }
        }
    }
}

void MarchTerrain(Page& frame, const TerrainMap& map, const LandscapeView& view, const std::int16_t* bank)
{
#if defined(VOXEL_MARCH_AVX2)
    if (CanUseAvx512Vbmi()) {
        MarchTerrainAvx512(frame, map, view, bank);
        return;
    }
    if (CanUseAvx2()) {
        MarchTerrainAvx2(frame, map, view, bank);
        return;
    }
#endif
#if defined(__SSE2__)
    MarchTerrainSse2(frame, map, view, bank);
#else
    MarchPlain(
        frame, view, bank, [&](unsigned cell) { return static_cast<std::uint8_t>(map.cells[cell]); },
        [&](unsigned cell) { return static_cast<std::uint8_t>(map.cells[cell] >> 8); });
#endif
}

void MarchColumns(Page& frame, const Page& heights, const Page& colours, const LandscapeView& view,
                  const std::int16_t* bank)
{
    // 128 KB: too much for the stack.
    static TerrainMap map;
    MergeTerrain(map, heights, colours);
    MarchTerrain(frame, map, view, bank);
}
