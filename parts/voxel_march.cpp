// The landscape's ray march: every column front to back over the height
// map, the rising terrain drawn upward as vertical runs.
#include <algorithm>
#include <cstring>
#include <utility>

#include "gfx/pages.h"
#include "parts/run_data.h"
#include "parts/voxel_landscape.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "parts/voxel_quotient.h"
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

#if defined(__SSE2__)

// Rows go sixteen at a time, steps eight (so the last eight have one).
constexpr int Group = 16;
constexpr int PaddedSteps = (MarchSteps + 7) / 8 * 8;
// Columns marched together, then turned into the frame's rows at once.
constexpr int Band = 16;
// A column's rows counted from the bottom, in whole groups.
constexpr int RunBytes = (LowestRow + Group - 1) / Group * Group;

// What the perspective of step s (at index s - 1) needs of a column's
// distance step: the numerator's part 32 (2 (dist >> 6) - height) and the
// divisor (dist >> 7) + 10, for dist = 1 + s step.
struct StepTable {
    alignas(16) std::int32_t base[PaddedSteps];
    alignas(16) float divisor[PaddedSteps];
};

void BuildStepTable(StepTable& table, int step, int height)
{
    const __m128i step4 = _mm_set1_epi32(4 * step);
    const __m128i lift = _mm_set1_epi32(32 * height);
    const __m128i ten = _mm_set1_epi32(10);
    __m128i dist = _mm_add_epi32(_mm_set1_epi32(1), _mm_setr_epi32(step, 2 * step, 3 * step, 4 * step));
    for (int i = 0; i < PaddedSteps; i += 4) {
        const __m128i base = _mm_sub_epi32(_mm_slli_epi32(_mm_srai_epi32(dist, 6), 6), lift);
        const __m128i divisor = _mm_add_epi32(_mm_srai_epi32(dist, 7), ten);
        _mm_store_si128(reinterpret_cast<__m128i*>(table.base + i), base);
        _mm_store_ps(table.divisor + i, _mm_cvtepi32_ps(divisor));
        dist = _mm_add_epi32(dist, step4);
    }
}

// min(64, 170 - s) for step s at index s - 1: 64 leaves a colour as it is.
struct LightTable {
    alignas(16) std::uint16_t light[PaddedSteps];
    constexpr LightTable() : light{}
    {
        for (int i = 0; i < PaddedSteps; ++i)
            light[i] = static_cast<std::uint16_t>(std::clamp(FadeEnd - 1 - i, 0, FadeSteps));
    }
};
constexpr LightTable Lights;
// The first eight steps with a faded one.
constexpr int FirstFaded = (FadeEnd - FadeSteps) / 8 * 8;

// Eight colours (one in each 16-bit lane) faded by their steps' lights:
// within the colour's half of the palette, ((c AND 127) light) >> 6 OR
// (c AND 128) is the faded colour.
inline __m128i FadeShades(__m128i colours, const std::uint16_t* light)
{
    const __m128i low = _mm_and_si128(colours, _mm_set1_epi16(127));
    const __m128i half = _mm_and_si128(colours, _mm_set1_epi16(WaterBase));
    const __m128i l = _mm_load_si128(reinterpret_cast<const __m128i*>(light));
    return _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(low, l), 6), half);
}

// The cells of a ray's steps: u = px >> 7 and v = py >> 7, both mod 256,
// as v 256 + u.
void RayCells(std::uint16_t* cells, const Ray& ray)
{
    const __m128i counts = _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    __m128i px =
        _mm_add_epi16(_mm_set1_epi16(static_cast<short>(ray.px)), _mm_mullo_epi16(_mm_set1_epi16(ray.dx), counts));
    __m128i py =
        _mm_add_epi16(_mm_set1_epi16(static_cast<short>(ray.py)), _mm_mullo_epi16(_mm_set1_epi16(ray.dy), counts));
    const __m128i px8 = _mm_set1_epi16(static_cast<short>(8 * ray.dx));
    const __m128i py8 = _mm_set1_epi16(static_cast<short>(8 * ray.dy));
    const __m128i columnBits = _mm_set1_epi16(0x00FF), rowBits = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (int i = 0; i < PaddedSteps; i += 8) {
        const __m128i u = _mm_and_si128(_mm_srli_epi16(px, 7), columnBits);
        const __m128i v = _mm_and_si128(_mm_slli_epi16(py, 1), rowBits);
        _mm_store_si128(reinterpret_cast<__m128i*>(cells + i), _mm_or_si128(u, v));
        px = _mm_add_epi16(px, px8);
        py = _mm_add_epi16(py, py8);
    }
}

// What a band's rays find on the maps, step by step.
struct BandSamples {
    alignas(16) std::uint16_t cells[Band][PaddedSteps];
    alignas(16) std::uint16_t found[Band][PaddedSteps];
};

// The maps read one step of every ray of the band at a time: neighbouring
// rays meet the same cache lines together, where one ray after another
// would lose them (the map rows, 512 bytes apart, crowd a few cache sets).
void ReadMaps(BandSamples& band, const std::uint16_t* merged)
{
    for (int i = 0; i < PaddedSteps; ++i) {
        for (int j = 0; j < Band; ++j) band.found[j][i] = merged[band.cells[j][i]];
    }
}

// The greatest of every lane and the lanes before it, and of floor:
// afterwards lane i holds max(floor, v[0], ..., v[i]). The lanes shifted in
// hold least, which is at most every lane.
inline __m128i RunningMax(__m128i v, __m128i floor, __m128i least)
{
    v = _mm_max_epi16(v, _mm_or_si128(_mm_slli_si128(v, 2), _mm_srli_si128(least, 14)));
    v = _mm_max_epi16(v, _mm_or_si128(_mm_slli_si128(v, 4), _mm_srli_si128(least, 12)));
    v = _mm_max_epi16(v, _mm_or_si128(_mm_slli_si128(v, 8), _mm_srli_si128(least, 8)));
    return _mm_max_epi16(v, floor);
}

// The last lane in every lane.
inline __m128i LastLane(__m128i v)
{
    return _mm_unpackhi_epi64(_mm_shufflehi_epi16(v, 0xFF), _mm_shufflehi_epi16(v, 0xFF));
}

// A mark: the step (from 1) in the high byte and its shade in the low one,
// with the top bit flipped so that signed 16-bit order is the marks' order.
constexpr std::int16_t NoMark = -32768;
constexpr int MarkBytes = RunBytes;  // rows 0 .. 199 and the last group's rest

// One column's samples into run (rows from the bottom up); returns the rows
// filled. Sample s fills the rows from the top of the samples before it up
// to its own y: so the top before each sample is a running maximum, and
// every row takes the shade of the last sample whose top before it is at
// or below the row: another running maximum, of the marks that the samples
// leave at those tops. No step waits on the one before it.
int DrawColumnSse2(std::uint8_t* run, const std::uint16_t* found, const StepTable& table, int lift)
{
    // Each sample's top before it in the low half and its mark in the high
    // one, for the scatter to read at once.
    alignas(16) std::uint32_t places[PaddedSteps];
    alignas(16) std::int16_t rows[MarkBytes];

    // y = (32 (h - height + 2 (dist >> 6))) / ((dist >> 7) + 10) + lift,
    // at most 199. Saturating to 16 bits keeps every y on its side of 0 and
    // 199, which is all the draw below asks of it.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lifts = _mm_set1_epi32(lift);
    const __m128i lowest = _mm_set1_epi16(LowestRow);
    const __m128i flip = _mm_set1_epi16(NoMark);
    const __m128i low = _mm_set1_epi16(0x00FF);
    __m128i steps = _mm_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8);
    const __m128i eight = _mm_set1_epi16(8);
    __m128i top = zero;
    int filled = 0;
    for (int i = 0; i < PaddedSteps; i += 8) {
        const __m128i sample = _mm_load_si128(reinterpret_cast<const __m128i*>(found + i));
        const __m128i h = _mm_and_si128(sample, low);
        __m128i y32[2];
        for (int q = 0; q < 2; ++q) {
            const __m128i h32 = q == 0 ? _mm_unpacklo_epi16(h, zero) : _mm_unpackhi_epi16(h, zero);
            const __m128i n = _mm_add_epi32(_mm_slli_epi32(h32, 5),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(table.base + i + 4 * q)));
            y32[q] = _mm_add_epi32(TruncatedQuotient(n, _mm_load_ps(table.divisor + i + 4 * q)), lifts);
        }
        const __m128i y = _mm_min_epi16(_mm_packs_epi32(y32[0], y32[1]), lowest);
        const __m128i after = RunningMax(y, LastLane(top), zero);
        const __m128i before = _mm_or_si128(_mm_slli_si128(after, 2), _mm_srli_si128(top, 14));
        top = after;
        if (i + 8 > MarchSteps) filled = _mm_extract_epi16(after, (MarchSteps - 1) % 8);
        __m128i shade = _mm_srli_epi16(sample, 8);
        if (i >= FirstFaded) shade = FadeShades(shade, Lights.light + i);
        const __m128i mark = _mm_xor_si128(_mm_or_si128(_mm_slli_epi16(steps, 8), shade), flip);
        _mm_store_si128(reinterpret_cast<__m128i*>(places + i), _mm_unpacklo_epi16(before, mark));
        _mm_store_si128(reinterpret_cast<__m128i*>(places + i + 4), _mm_unpackhi_epi16(before, mark));
        steps = _mm_add_epi16(steps, eight);
    }

    for (int k = 0; k < MarkBytes; k += 8) _mm_store_si128(reinterpret_cast<__m128i*>(rows + k), flip);
        // Of the samples with the same top before them, the last one is the one
        // that rises above it (or none does), and it writes last.
#pragma GCC unroll 8
    for (int i = 0; i < MarchSteps; ++i) rows[places[i] & 0xFFFF] = static_cast<std::int16_t>(places[i] >> 16);
    // Every row's mark, and its shade from the low byte.
    __m128i last = flip;
    for (int k = 0; k < filled; k += Group) {
        const __m128i first =
            RunningMax(_mm_load_si128(reinterpret_cast<const __m128i*>(rows + k)), LastLane(last), flip);
        last = RunningMax(_mm_load_si128(reinterpret_cast<const __m128i*>(rows + k + 8)), LastLane(first), flip);
        _mm_store_si128(reinterpret_cast<__m128i*>(run + k),
                        _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(last, low)));
    }
    return filled;
}

// Sixteen rows of sixteen bytes turned into sixteen columns: afterwards
// rows[m] byte j is what rows[j] byte m was.
inline void Transpose16(__m128i* rows)
{
    for (int round = 0; round < 4; ++round) {
        __m128i mixed[16];
        for (int i = 0; i < 8; ++i) {
            mixed[2 * i] = _mm_unpacklo_epi8(rows[i], rows[i + 8]);
            mixed[2 * i + 1] = _mm_unpackhi_epi8(rows[i], rows[i + 8]);
        }
        std::copy(mixed, mixed + 16, rows);
    }
}

// A band's columns into the frame at column x0: row k of column j (from the
// bottom) where k < tops[j], the frame as it was elsewhere.
void WriteBand(std::uint8_t* picture, int x0, const std::uint8_t (*run)[RunBytes], const std::uint8_t* tops, int most)
{
    const __m128i filled = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tops));
    const __m128i zero = _mm_setzero_si128();
    for (int k0 = 0; k0 < most; k0 += 16) {
        __m128i rows[16];
        for (int j = 0; j < Band; ++j) rows[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(run[j] + k0));
        Transpose16(rows);
        const int end = std::min(16, most - k0);
        for (int m = 0; m < end; ++m) {
            const int k = k0 + m;
            auto* at = reinterpret_cast<__m128i*>(picture + RowOffset[LowestRow - k] + x0);
            const __m128i keep = _mm_cmpeq_epi8(_mm_subs_epu8(filled, _mm_set1_epi8(static_cast<char>(k))), zero);
            _mm_storeu_si128(at,
                             _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(at)), _mm_andnot_si128(keep, rows[m])));
        }
    }
}

void MarchTerrainSse2(Page& frame, const std::uint16_t* merged, const LandscapeView& view, const std::int16_t* bank)
{
    static_assert(LandscapeColumns % Band == 0);
    // The rows above a column's top are never shown; cleared once, they
    // hold nothing undefined.
    alignas(16) std::uint8_t run[Band][RunBytes] = {};
    alignas(16) std::uint8_t tops[Band];
    BandSamples band;
    StepTable table;
    int tableStep = -1;
    for (int x0 = 0; x0 < LandscapeColumns; x0 += Band) {
        for (int j = 0; j < Band; ++j) RayCells(band.cells[j], ColumnRay(x0 + j, view));
        ReadMaps(band, merged);
        int most = 0;
        for (int j = 0; j < Band; ++j) {
            const int x = x0 + j;
            if (ColumnStep[x] != tableStep) {
                tableStep = ColumnStep[x];
                BuildStepTable(table, tableStep, view.height);
            }
            const int top = DrawColumnSse2(run[j], band.found[j], table, bank[x]);
            tops[j] = static_cast<std::uint8_t>(top);
            most = std::max(most, top);
        }
        WriteBand(frame.data(), x0, run, tops, most);
    }
}

#if defined(VOXEL_MARCH_AVX2)

#define VOXEL_AVX2 __attribute__((target("avx2")))

// Two 128-bit halves as one register: a in the low half, b in the high.
VOXEL_AVX2 inline __m256i Halves(__m128i a, __m128i b)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}
VOXEL_AVX2 inline __m256i LoadHalves(const void* a, const void* b)
{
    return Halves(_mm_load_si128(static_cast<const __m128i*>(a)), _mm_load_si128(static_cast<const __m128i*>(b)));
}
VOXEL_AVX2 inline void StoreHalves(void* a, void* b, __m256i v)
{
    _mm_store_si128(static_cast<__m128i*>(a), _mm256_castsi256_si128(v));
    _mm_store_si128(static_cast<__m128i*>(b), _mm256_extracti128_si256(v, 1));
}

// RunningMax and LastLane in each half on its own: AVX2's byte shifts and
// word shuffles keep to their halves.
VOXEL_AVX2 inline __m256i RunningMax2(__m256i v, __m256i floor, __m256i least)
{
    v = _mm256_max_epi16(v, _mm256_or_si256(_mm256_slli_si256(v, 2), _mm256_srli_si256(least, 14)));
    v = _mm256_max_epi16(v, _mm256_or_si256(_mm256_slli_si256(v, 4), _mm256_srli_si256(least, 12)));
    v = _mm256_max_epi16(v, _mm256_or_si256(_mm256_slli_si256(v, 8), _mm256_srli_si256(least, 8)));
    return _mm256_max_epi16(v, floor);
}
VOXEL_AVX2 inline __m256i LastLane2(__m256i v)
{
    const __m256i high = _mm256_shufflehi_epi16(v, 0xFF);
    return _mm256_unpackhi_epi64(high, high);
}

// DrawColumnSse2 for two columns at once, a in the low half of every
// register and b in the high one; returns the rows each filled.
VOXEL_AVX2 std::pair<int, int> DrawTwoColumnsAvx2(std::uint8_t* runA, std::uint8_t* runB, const std::uint16_t* foundA,
                                                  const std::uint16_t* foundB, const StepTable& tableA,
                                                  const StepTable& tableB, int liftA, int liftB)
{
    alignas(16) std::uint32_t placesA[PaddedSteps], placesB[PaddedSteps];
    alignas(16) std::int16_t rowsA[MarkBytes], rowsB[MarkBytes];

    const __m256i zero = _mm256_setzero_si256();
    const __m256i lifts = Halves(_mm_set1_epi32(liftA), _mm_set1_epi32(liftB));
    const __m256i lowest = _mm256_set1_epi16(LowestRow);
    const __m256i flip = _mm256_set1_epi16(NoMark);
    const __m256i low = _mm256_set1_epi16(0x00FF);
    __m256i steps = _mm256_setr_epi16(1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8);
    const __m256i eight = _mm256_set1_epi16(8);
    __m256i top = zero;
    int filledA = 0, filledB = 0;
    for (int i = 0; i < PaddedSteps; i += 8) {
        const __m256i sample = LoadHalves(foundA + i, foundB + i);
        const __m256i h = _mm256_and_si256(sample, low);
        __m256i y32[2];
        for (int q = 0; q < 2; ++q) {
            const __m256i h32 = q == 0 ? _mm256_unpacklo_epi16(h, zero) : _mm256_unpackhi_epi16(h, zero);
            const __m256i n = _mm256_add_epi32(_mm256_slli_epi32(h32, 5),
                                               LoadHalves(tableA.base + i + 4 * q, tableB.base + i + 4 * q));
            const __m256 divisors =
                _mm256_castsi256_ps(LoadHalves(tableA.divisor + i + 4 * q, tableB.divisor + i + 4 * q));
            y32[q] = _mm256_add_epi32(_mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), divisors)), lifts);
        }
        const __m256i y = _mm256_min_epi16(_mm256_packs_epi32(y32[0], y32[1]), lowest);
        const __m256i after = RunningMax2(y, LastLane2(top), zero);
        const __m256i before = _mm256_or_si256(_mm256_slli_si256(after, 2), _mm256_srli_si256(top, 14));
        top = after;
        if (i + 8 > MarchSteps) {
            filledA = _mm256_extract_epi16(after, (MarchSteps - 1) % 8);
            filledB = _mm256_extract_epi16(after, 8 + (MarchSteps - 1) % 8);
        }
        __m256i shade = _mm256_srli_epi16(sample, 8);
        if (i >= FirstFaded) {
            const __m256i l =
                _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(Lights.light + i)));
            const __m256i faded =
                _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(shade, _mm256_set1_epi16(127)), l), 6);
            shade = _mm256_or_si256(faded, _mm256_and_si256(shade, _mm256_set1_epi16(WaterBase)));
        }
        const __m256i mark = _mm256_xor_si256(_mm256_or_si256(_mm256_slli_epi16(steps, 8), shade), flip);
        StoreHalves(placesA + i, placesB + i, _mm256_unpacklo_epi16(before, mark));
        StoreHalves(placesA + i + 4, placesB + i + 4, _mm256_unpackhi_epi16(before, mark));
        steps = _mm256_add_epi16(steps, eight);
    }

    for (int k = 0; k < MarkBytes; k += 16) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(rowsA + k), flip);
        _mm256_store_si256(reinterpret_cast<__m256i*>(rowsB + k), flip);
    }
#pragma GCC unroll 8
    for (int i = 0; i < MarchSteps; ++i) {
        rowsA[placesA[i] & 0xFFFF] = static_cast<std::int16_t>(placesA[i] >> 16);
        rowsB[placesB[i] & 0xFFFF] = static_cast<std::int16_t>(placesB[i] >> 16);
    }
    // Rows past a column's own top are worked out too and never shown.
    const int filled = std::max(filledA, filledB);
    __m256i last = flip;
    for (int k = 0; k < filled; k += Group) {
        const __m256i first = RunningMax2(LoadHalves(rowsA + k, rowsB + k), LastLane2(last), flip);
        last = RunningMax2(LoadHalves(rowsA + k + 8, rowsB + k + 8), LastLane2(first), flip);
        StoreHalves(runA + k, runB + k, _mm256_packus_epi16(_mm256_and_si256(first, low), _mm256_and_si256(last, low)));
    }
    return {filledA, filledB};
}

VOXEL_AVX2 void MarchTerrainAvx2(Page& frame, const std::uint16_t* merged, const LandscapeView& view,
                                 const std::int16_t* bank)
{
    alignas(16) std::uint8_t run[Band][RunBytes] = {};
    alignas(16) std::uint8_t tops[Band];
    BandSamples band;
    // Even columns take the first table, odd ones the second: neighbours
    // mostly share their step, so each is seldom made afresh.
    StepTable tables[2];
    int tableSteps[2] = {-1, -1};
    for (int x0 = 0; x0 < LandscapeColumns; x0 += Band) {
        for (int j = 0; j < Band; ++j) RayCells(band.cells[j], ColumnRay(x0 + j, view));
        ReadMaps(band, merged);
        int most = 0;
        for (int j = 0; j < Band; j += 2) {
            for (int e = 0; e < 2; ++e) {
                const int x = x0 + j + e;
                if (ColumnStep[x] != tableSteps[e]) {
                    tableSteps[e] = ColumnStep[x];
                    BuildStepTable(tables[e], tableSteps[e], view.height);
                }
            }
            const auto [a, b] = DrawTwoColumnsAvx2(run[j], run[j + 1], band.found[j], band.found[j + 1], tables[0],
                                                   tables[1], bank[x0 + j], bank[x0 + j + 1]);
            tops[j] = static_cast<std::uint8_t>(a);
            tops[j + 1] = static_cast<std::uint8_t>(b);
            most = std::max({most, a, b});
        }
        WriteBand(frame.data(), x0, run, tops, most);
    }
}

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
}

void MarchTerrain(Page& frame, const TerrainMap& map, const LandscapeView& view, const std::int16_t* bank)
{
#if defined(VOXEL_MARCH_AVX2)
    if (CanUseAvx2()) {
        MarchTerrainAvx2(frame, map.cells, view, bank);
        return;
    }
#endif
#if defined(__SSE2__)
    MarchTerrainSse2(frame, map.cells, view, bank);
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
