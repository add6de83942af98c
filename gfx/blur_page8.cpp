// The 8-sample blur, in place: the plain walk, and the fast one that cuts
// the walk into runs whose samples are summed ahead and whose chain through
// the two right neighbours is walked in lanes side by side.
#include "gfx/pages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FILTERS_AVX2 1
#endif

#include <algorithm>
#include <cstring>
#include <utility>

#include "gfx/blurred_range.h"
#include "gfx/cpu_features.h"

void BlurPage8Scalar(Page& page)
{
    std::uint8_t* p = page.data();
    for (std::uint32_t o = LastBlurred; o >= FirstBlurred; --o) {
        // Left, right, below, above, two right, below-left, above-right, two left.
        const std::uint16_t sum = static_cast<std::uint16_t>(p[o - 1] + p[o + 1] + p[o + 320] + p[o - 320] + p[o + 2] +
                                                             p[o + 319] + p[o - 319] + p[o - 2]);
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

#if defined(FILTERS_AVX2)
__attribute__((target("avx2"))) inline __m256i LoadWidened(const std::uint8_t* p, std::uint32_t o)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o)));
}

// The same sums, each byte widened as it is loaded, sixteen at a time.
__attribute__((target("avx2"))) void SumOtherSamplesAvx2(const std::uint8_t* p, std::uint32_t first,
                                                         std::uint16_t* sums)
{
    for (std::uint32_t k = 0; k < RunLength; k += 16) {
        const std::uint32_t o = first + k;
        const __m256i near = _mm256_add_epi16(LoadWidened(p, o - 1), LoadWidened(p, o - 2));
        const __m256i below = _mm256_add_epi16(LoadWidened(p, o + 319), LoadWidened(p, o + 320));
        const __m256i above = _mm256_add_epi16(LoadWidened(p, o - 319), LoadWidened(p, o - 320));
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(near, below), above);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + k), sum);
    }
}

// Whether the ten 32-byte blocks from `from` are all 0.
__attribute__((target("avx2"))) inline bool BlackBlocks(const std::uint8_t* from)
{
    __m256i any = _mm256_setzero_si256();
    for (int k = 0; k < 10; ++k) {
        any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * k)));
    }
    return _mm256_testz_si256(any, any) != 0;
}

// Whether every byte that the run's samples and its first step read is 0,
// looked at before any sum is taken: the run with two bytes either side
// first, then the row above and the row below, each a little wider.
__attribute__((target("avx2"))) bool AroundRunBlack(const std::uint8_t* p, std::uint32_t first)
{
    return BlackBlocks(p + first - 2) && BlackBlocks(p + first - 320) && BlackBlocks(p + first + 319);
}
#endif

#if defined(__SSE2__)
// Whether the twenty 16-byte blocks from `from` are all 0.
inline bool BlackBlocksSse2(const std::uint8_t* from)
{
    __m128i any = _mm_setzero_si128();
    for (int k = 0; k < 20; ++k) {
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * k)));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

// The same bytes as AroundRunBlack, sixteen at a time.
bool AroundRunBlackSse2(const std::uint8_t* p, std::uint32_t first)
{
    return BlackBlocksSse2(p + first - 2) && BlackBlocksSse2(p + first - 320) && BlackBlocksSse2(p + first + 319);
}

// The sums of the run.
void SumOtherSamples(const std::uint8_t* p, std::uint32_t first, std::uint16_t* sums)
{
    const __m128i zero = _mm_setzero_si128();
    auto load = [p](std::uint32_t o) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + o)); };
    auto add = [zero](__m128i& low, __m128i& high, __m128i a, __m128i b) {
        low = _mm_add_epi16(low, _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)));
        high = _mm_add_epi16(high, _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)));
    };
    for (std::uint32_t k = 0; k < RunLength; k += 16) {
        const std::uint32_t o = first + k;
        __m128i low = zero, high = zero;
        add(low, high, load(o - 1), load(o - 2));
        add(low, high, load(o + 319), load(o + 320));
        add(low, high, load(o - 319), load(o - 320));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + k + 8), high);
    }
}
#else
// The sums of the run; true when any of them is not 0.
bool SumOtherSamples(const std::uint8_t* p, std::uint32_t first, std::uint16_t* sums)
{
    std::uint32_t any = 0;
    for (std::uint32_t k = 0; k < RunLength; ++k) {
        const std::uint32_t o = first + k;
        sums[k] = static_cast<std::uint16_t>(p[o - 1] + p[o - 2] + p[o + 319] + p[o + 320] + p[o - 319] + p[o - 320]);
        any |= sums[k];
    }
    return any != 0;
}
#endif

}  // namespace

namespace {

// The chain within a run is cut into lanes that are walked side by side
// (four as plain integers, sixteen in vector registers). The top lane
// starts from the two bytes above the run, which are final; each lane below
// starts from a guess a few bytes higher, in the lane above, and its state
// has almost always met the true one when it enters its own offsets. Once
// the lanes are done each guess is checked against the bytes the lane above
// ended with and, where it differs, the lane is walked again from those
// until two bytes in a row agree with it: from there on it had the true
// state, so its bytes are the true ones.

// One byte of the chain: the state is the two bytes to its right.
struct Chain {
    std::uint32_t right;
    std::uint32_t twoRight;

    std::uint32_t Next(std::uint32_t sum)
    {
        const std::uint32_t value = (sum + twoRight + right) >> 3;
        twoRight = right;
        right = value;
        return value;
    }

    // The bytes at k + 1 and k: the second step waits only for the first.
    void Pair(const std::uint16_t* sums, std::uint8_t* run, std::uint32_t k)
    {
        const std::uint32_t upper = (sums[k + 1] + twoRight + right) >> 3;
        const std::uint32_t lower = (sums[k] + right + upper) >> 3;
        run[k] = static_cast<std::uint8_t>(lower);
        run[k + 1] = static_cast<std::uint8_t>(upper);
        twoRight = upper;
        right = lower;
    }
};

// Walks the lane of offsets [bottom, top) of the run from the final bytes
// above it until it agrees with what the guess gave for two bytes in a row.
// False when it stopped there (or had nothing to mend), so that its lowest
// two bytes are those the guess gave; true when it walked the whole lane.
bool MendLane(std::uint8_t* run, const std::uint16_t* sums, std::uint32_t bottom, std::uint32_t top, Chain guessed)
{
    Chain chain{run[top], run[top + 1]};
    if (chain.right == guessed.right && chain.twoRight == guessed.twoRight) return false;
    bool rightAgreed = chain.right == guessed.right;
    for (std::uint32_t k = top; k-- > bottom;) {
        const auto value = static_cast<std::uint8_t>(chain.Next(sums[k]));
        const bool agreed = value == run[k];
        run[k] = value;
        if (agreed && rightAgreed) return false;
        rightAgreed = agreed;
    }
    return true;
}

#if !defined(__SSE2__)
constexpr std::uint32_t Lanes = 4;
constexpr std::uint32_t LaneLength = RunLength / Lanes;
constexpr std::uint32_t WarmUp = 8;
static_assert(RunLength % Lanes == 0 && LaneLength % 2 == 0 && WarmUp < LaneLength);

// The state a lane below the top starts its own offsets with: from a
// guess at the average the sums give, walked over the last bytes of the
// lane above without writing them.
Chain WarmedChain(const std::uint16_t* sums, std::uint32_t bottomOfAbove)
{
    const std::uint32_t guess = sums[bottomOfAbove + WarmUp] / 6;
    Chain chain{guess, guess};
    for (std::uint32_t k = bottomOfAbove + WarmUp; k-- > bottomOfAbove;) chain.Next(sums[k]);
    return chain;
}

// The four lanes walked as plain integers.
void ChainRunInFourLanes(std::uint8_t* run, const std::uint16_t* sums)
{
    Chain c0 = WarmedChain(sums, LaneLength), c1 = WarmedChain(sums, 2 * LaneLength),
          c2 = WarmedChain(sums, 3 * LaneLength), c3{run[RunLength], run[RunLength + 1]};
    const Chain g0 = c0, g1 = c1, g2 = c2;
    // Two bytes of each lane a step.
    for (std::uint32_t k = LaneLength; k > 0; k -= 2) {
        c0.Pair(sums, run, k - 2);
        c1.Pair(sums, run, k - 2 + LaneLength);
        c2.Pair(sums, run, k - 2 + 2 * LaneLength);
        c3.Pair(sums, run, k - 2 + 3 * LaneLength);
    }
    MendLane(run, sums, 2 * LaneLength, 3 * LaneLength, g2);
    MendLane(run, sums, LaneLength, 2 * LaneLength, g1);
    MendLane(run, sums, 0, LaneLength, g0);
}
#endif

#if defined(__SSE2__)
// With SSE2 the run is cut into sixteen lanes of 18 that are the 16-bit
// parts of two registers (AVX2's one): the sums are turned from rows of
// offsets into columns of lanes eight by eight in each, the chain steps all
// lanes at once, and its bytes are turned back. Every lane, the top one
// too, warms up over six offsets; the top one is then given the true state.
constexpr std::uint32_t VectorLanes = 16;
constexpr std::uint32_t VectorLaneLength = RunLength / VectorLanes;
constexpr std::uint32_t VectorWarmUp = 6;

// A lane's eight bytes of one block into the run; of the first block only
// its lowest two, the rest being the lane above's.
inline void StoreLaneBlock(std::uint8_t* to, __m128i eight, bool firstBlock)
{
    if (firstBlock) {
        const auto own = static_cast<std::uint16_t>(_mm_cvtsi128_si32(eight));
        std::memcpy(to, &own, 2);
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), eight);
    }
}
// Three blocks of eight steps; of the first block only the lowest two
// offsets are the lane's own, the rest belong to the lane above (or lie
// above the run) and are not written.
constexpr std::uint32_t VectorBlocks = (VectorLaneLength + VectorWarmUp) / 8;
constexpr int FirstBlockOwn = 8 - static_cast<int>(VectorWarmUp);
static_assert(RunLength % VectorLanes == 0 && (VectorLaneLength + VectorWarmUp) % 8 == 0 && FirstBlockOwn == 2);
// The sums the top lane's warm-up reads above the run.
constexpr std::uint32_t SumsBeyondRun = VectorWarmUp;

// An 8 x 8 transpose of 16-bit values.
inline void Transpose8x8(__m128i r[8])
{
    __m128i t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = _mm_unpacklo_epi64(u[i], u[i + 4]);
        r[2 * i + 1] = _mm_unpackhi_epi64(u[i], u[i + 4]);
    }
}

// Lanes 0 .. 7 in one register, 8 .. 15 in another, as in AVX2's halves;
// the two eights are walked one after the other, which keeps each one's
// columns in registers.
void ChainRunInVectorLanesSse2(std::uint8_t* run, const std::uint16_t* sums)
{
    alignas(16) std::uint16_t guessedRight[VectorLanes], guessedTwoRight[VectorLanes];
    for (std::uint32_t half = 0; half < 2; ++half) {
        __m128i right = _mm_setzero_si128(), twoRight = _mm_setzero_si128();
        for (std::uint32_t block = 0; block < VectorBlocks; ++block) {
            // Lane j's block covers the eight offsets from 18 j + 16 - 8 block up.
            auto lowest = [block](std::uint32_t lane) { return VectorLaneLength * lane + 16 - 8 * block; };
            __m128i column[8];
            for (std::uint32_t lane = 0; lane < 8; ++lane) {
                column[lane] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + lowest(lane + 8 * half)));
            }
            Transpose8x8(column);
            if (block == 0) {
                // The guess: a sixth of the sums, where the chain settles on
                // ground of one value.
                right = twoRight = _mm_mulhi_epu16(column[7], _mm_set1_epi16(10923));
            }
            for (int c = 7; c >= 0; --c) {
                const __m128i value = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(column[c], twoRight), right), 3);
                twoRight = right;
                right = value;
                column[c] = value;
                if (block == 0 && c == FirstBlockOwn) {
                    _mm_store_si128(reinterpret_cast<__m128i*>(guessedRight + 8 * half), right);
                    _mm_store_si128(reinterpret_cast<__m128i*>(guessedTwoRight + 8 * half), twoRight);
                    if (half == 1) {
                        right = _mm_insert_epi16(right, run[RunLength], 7);
                        twoRight = _mm_insert_epi16(twoRight, run[RunLength + 1], 7);
                    }
                }
            }
            Transpose8x8(column);
            for (std::uint32_t lane = 0; lane < 8; lane += 2) {
                // Lanes r and r + 1 of the eight.
                const __m128i bytes = _mm_packus_epi16(column[lane], column[lane + 1]);
                const __m128i eights[2] = {bytes, _mm_srli_si128(bytes, 8)};
                for (std::uint32_t k = 0; k < 2; ++k) {
                    StoreLaneBlock(run + lowest(8 * half + lane + k), eights[k], block == 0);
                }
            }
        }
    }
    for (std::uint32_t lane = VectorLanes - 1; lane-- > 0;) {
        MendLane(run, sums, VectorLaneLength * lane, VectorLaneLength * (lane + 1),
                 Chain{guessedRight[lane], guessedTwoRight[lane]});
    }
}
#else
constexpr std::uint32_t SumsBeyondRun = 0;
#endif

#if defined(FILTERS_AVX2)

// Two 8 x 8 transposes of 16-bit values, one in each half.
__attribute__((target("avx2"))) inline void Transpose8x8Twice(__m256i r[8])
{
    __m256i t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm256_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm256_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm256_unpacklo_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm256_unpackhi_epi32(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm256_unpacklo_epi32(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm256_unpackhi_epi32(t[4 * i + 1], t[4 * i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = _mm256_unpacklo_epi64(u[i], u[i + 4]);
        r[2 * i + 1] = _mm256_unpackhi_epi64(u[i], u[i + 4]);
    }
}

// The sixteen lanes moved down by one, lane j + 1 into lane j.
__attribute__((target("avx2"))) inline __m256i FromLaneAbove(__m256i x)
{
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(x, x, 0x81), x, 2);
}

__attribute__((target("avx2"))) void ChainRunInVectorLanes(std::uint8_t* run, const std::uint16_t* sums)
{
    alignas(32) std::uint16_t guessedRight[VectorLanes], guessedTwoRight[VectorLanes];
    __m256i right = _mm256_setzero_si256(), twoRight = _mm256_setzero_si256();
    // The lanes whose guess is not the state the lane above ended with, found
    // for all lanes at once, one bit a byte: the only ones that may need
    // mending, besides a lane below one mended to its bottom.
    std::uint32_t missed = 0;
    for (std::uint32_t block = 0; block < VectorBlocks; ++block) {
        // Lane j's block covers the eight offsets from 18 j + 16 - 8 block up.
        auto lowest = [block](std::uint32_t lane) { return VectorLaneLength * lane + 16 - 8 * block; };
        // Row r holds lane r in its lower half and lane r + 8 in its upper.
        __m256i column[8];
        for (std::uint32_t lane = 0; lane < 8; ++lane) {
            column[lane] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(sums + lowest(lane + 8)),
                                               reinterpret_cast<const __m128i*>(sums + lowest(lane)));
        }
        Transpose8x8Twice(column);
        if (block == 0) {
            // The guess: a sixth of the sums, where the chain settles on
            // ground of one value.
            right = twoRight = _mm256_mulhi_epu16(column[7], _mm256_set1_epi16(10923));
        }
        for (int c = 7; c >= 0; --c) {
            const __m256i value = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(column[c], twoRight), right), 3);
            twoRight = right;
            right = value;
            column[c] = value;
            if (block == 0 && c == FirstBlockOwn) {
                _mm256_store_si256(reinterpret_cast<__m256i*>(guessedRight), right);
                _mm256_store_si256(reinterpret_cast<__m256i*>(guessedTwoRight), twoRight);
                right = _mm256_insert_epi16(right, static_cast<short>(run[RunLength]), 15);
                twoRight = _mm256_insert_epi16(twoRight, static_cast<short>(run[RunLength + 1]), 15);
            }
        }
        if (block + 1 == VectorBlocks) {
            // The lanes' two lowest bytes, against the guess of the lane below.
            const __m256i held = _mm256_and_si256(
                _mm256_cmpeq_epi16(FromLaneAbove(column[0]),
                                   _mm256_load_si256(reinterpret_cast<const __m256i*>(guessedRight))),
                _mm256_cmpeq_epi16(FromLaneAbove(column[1]),
                                   _mm256_load_si256(reinterpret_cast<const __m256i*>(guessedTwoRight))));
            // The top lane has no lane above: its bits are left out.
            missed = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(held)) & 0x3FFFFFFF;
        }
        Transpose8x8Twice(column);
        for (std::uint32_t lane = 0; lane < 8; lane += 2) {
            // Lanes r and r + 1 in the lower half, r + 8 and r + 9 in the upper.
            const __m256i bytes = _mm256_packus_epi16(column[lane], column[lane + 1]);
            const __m128i low = _mm256_castsi256_si128(bytes), high = _mm256_extracti128_si256(bytes, 1);
            const __m128i eights[4] = {low, _mm_srli_si128(low, 8), high, _mm_srli_si128(high, 8)};
            const std::uint32_t lanes[4] = {lane, lane + 1, lane + 8, lane + 9};
            for (int k = 0; k < 4; ++k) {
                StoreLaneBlock(run + lowest(lanes[k]), eights[k], block == 0);
            }
        }
    }
    // From the top down, as the lanes below depend on those above.
    while (missed != 0) {
        const auto lane = static_cast<std::uint32_t>(31 - __builtin_clz(missed)) / 2;
        missed &= (1u << (2 * lane)) - 1;
        if (MendLane(run, sums, VectorLaneLength * lane, VectorLaneLength * (lane + 1),
                     Chain{guessedRight[lane], guessedTwoRight[lane]}) &&
            lane > 0) {
            missed |= 1u << (2 * lane - 2);
        }
    }
}
#endif

#if defined(FILTERS_AVX2)
// With AVX-512 the run is cut into 32 lanes of 9, the 16-bit parts of one
// register, each warmed up over seven offsets of the lane above: two blocks
// of eight steps where the sixteen lanes take three. Lane j's block b covers
// the offsets from 9 j + 8 - 8 b up; of its first block only the lowest
// offset is the lane's own.
#define BLUR_WIDE_TARGET __attribute__((target("avx2,avx512f,avx512bw")))

constexpr std::uint32_t WideLanes = 32;
constexpr std::uint32_t WideLaneLength = RunLength / WideLanes;
constexpr std::uint32_t WideWarmUp = 7;
constexpr std::uint32_t WideBlocks = (WideLaneLength + WideWarmUp) / 8;
static_assert(RunLength % WideLanes == 0 && (WideLaneLength + WideWarmUp) % 8 == 0 &&
              WideLaneLength + WideWarmUp == 16);
constexpr std::uint32_t SumsBeyondWideRun = WideWarmUp;

BLUR_WIDE_TARGET inline __m512i LoadWidenedWide(const std::uint8_t* p, std::uint32_t o)
{
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + o)));
}

// The same sums as SumOtherSamplesAvx2, 32 at a time.
BLUR_WIDE_TARGET void SumOtherSamplesWide(const std::uint8_t* p, std::uint32_t first, std::uint16_t* sums)
{
    for (std::uint32_t k = 0; k < RunLength; k += 32) {
        const std::uint32_t o = first + k;
        const __m512i near = _mm512_add_epi16(LoadWidenedWide(p, o - 1), LoadWidenedWide(p, o - 2));
        const __m512i below = _mm512_add_epi16(LoadWidenedWide(p, o + 319), LoadWidenedWide(p, o + 320));
        const __m512i above = _mm512_add_epi16(LoadWidenedWide(p, o - 319), LoadWidenedWide(p, o - 320));
        _mm512_storeu_si512(sums + k, _mm512_add_epi16(_mm512_add_epi16(near, below), above));
    }
}

// Four 8 x 8 transposes of 16-bit values, one in each quarter. The masked
// forms that keep every element are the plain instructions; GCC warns about
// the unmasked ones, whose intrinsics start from an undefined register.
constexpr __mmask16 All16 = 0xFFFF;
constexpr __mmask8 All8 = 0xFF;

BLUR_WIDE_TARGET inline void Transpose8x8FourTimes(__m512i r[8])
{
    __m512i t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm512_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm512_maskz_unpacklo_epi32(All16, t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm512_maskz_unpackhi_epi32(All16, t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm512_maskz_unpacklo_epi32(All16, t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm512_maskz_unpackhi_epi32(All16, t[4 * i + 1], t[4 * i + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        r[2 * i] = _mm512_maskz_unpacklo_epi64(All8, u[i], u[i + 4]);
        r[2 * i + 1] = _mm512_maskz_unpackhi_epi64(All8, u[i], u[i + 4]);
    }
}

// Two lanes' eight bytes, the low and the high half of one quarter. A first
// block's eight bytes run on into the lane above, whose own second block
// overwrites them later; only the top lane's would reach past the run, so
// of its first block only its own byte is written.
BLUR_WIDE_TARGET inline void StoreWideLanes(std::uint8_t* run, std::uint32_t lane, std::uint32_t block, __m128i two)
{
    const std::uint32_t lowest = WideLaneLength * lane + 8 - 8 * block;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(run + lowest), two);
    if (block == 0 && lane + 1 == WideLanes - 1) {
        run[lowest + WideLaneLength] = static_cast<std::uint8_t>(_mm_extract_epi8(two, 8));
    } else {
        // movhps, whose intrinsic (unlike movhpd's) makes no aligned access.
        _mm_storeh_pi(reinterpret_cast<__m64*>(run + lowest + WideLaneLength), _mm_castsi128_ps(two));
    }
}

BLUR_WIDE_TARGET void ChainRunInWideLanes(std::uint8_t* run, const std::uint16_t* sums)
{
    alignas(64) std::uint16_t guessedRight[WideLanes], guessedTwoRight[WideLanes];
    __m512i right = _mm512_setzero_si512(), twoRight = _mm512_setzero_si512();
    // The lanes whose guess missed, one bit a lane, as in the sixteen lanes.
    std::uint32_t missed = 0;
    for (std::uint32_t block = 0; block < WideBlocks; ++block) {
        auto lowest = [block](std::uint32_t lane) { return WideLaneLength * lane + 8 - 8 * block; };
        auto sumsAt = [&](std::uint32_t lane) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + lowest(lane)));
        };
        // Row r holds lanes r, r + 8, r + 16 and r + 24 in its quarters.
        __m512i column[8];
        for (std::uint32_t lane = 0; lane < 8; ++lane) {
            __m512i row = _mm512_castsi128_si512(sumsAt(lane));
            row = _mm512_inserti32x4(row, sumsAt(lane + 8), 1);
            row = _mm512_inserti32x4(row, sumsAt(lane + 16), 2);
            column[lane] = _mm512_inserti32x4(row, sumsAt(lane + 24), 3);
        }
        Transpose8x8FourTimes(column);
        if (block == 0) right = twoRight = _mm512_mulhi_epu16(column[7], _mm512_set1_epi16(10923));
        for (int c = 7; c >= 0; --c) {
            // The sum with the byte two to the right is made first, as it is
            // ready a step early; the empty asm keeps the compiler from adding
            // the two right neighbours first, which puts a third operation on
            // the chain from byte to byte.
            __m512i early = _mm512_add_epi16(column[c], twoRight);
            asm("" : "+v"(early));
            const __m512i value = _mm512_srli_epi16(_mm512_add_epi16(early, right), 3);
            twoRight = right;
            right = value;
            column[c] = value;
            if (block == 0 && c == 1) {
                _mm512_store_si512(guessedRight, right);
                _mm512_store_si512(guessedTwoRight, twoRight);
                right = _mm512_mask_set1_epi16(right, 1u << 31, static_cast<short>(run[RunLength]));
                twoRight = _mm512_mask_set1_epi16(twoRight, 1u << 31, static_cast<short>(run[RunLength + 1]));
            }
        }
        if (block + 1 == WideBlocks) {
            // Lane j + 1's bytes into lane j.
            alignas(64) static constexpr std::uint16_t LaneAbove[WideLanes] = {
                1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 31};
            const __m512i fromAbove = _mm512_load_si512(LaneAbove);
            const __mmask32 held = _mm512_cmpeq_epi16_mask(_mm512_permutexvar_epi16(fromAbove, column[0]),
                                                           _mm512_load_si512(guessedRight)) &
                _mm512_cmpeq_epi16_mask(_mm512_permutexvar_epi16(fromAbove, column[1]),
                                        _mm512_load_si512(guessedTwoRight));
            missed = ~static_cast<std::uint32_t>(held) & 0x7FFFFFFF;
        }
        Transpose8x8FourTimes(column);
        for (std::uint32_t lane = 0; lane < 8; lane += 2) {
            // Lanes r and r + 1 of each quarter.
            const __m512i bytes = _mm512_packus_epi16(column[lane], column[lane + 1]);
            StoreWideLanes(run, lane, block, _mm512_maskz_extracti32x4_epi32(0xF, bytes, 0));
            StoreWideLanes(run, lane + 8, block, _mm512_maskz_extracti32x4_epi32(0xF, bytes, 1));
            StoreWideLanes(run, lane + 16, block, _mm512_maskz_extracti32x4_epi32(0xF, bytes, 2));
            StoreWideLanes(run, lane + 24, block, _mm512_maskz_extracti32x4_epi32(0xF, bytes, 3));
        }
    }
    while (missed != 0) {
        const auto lane = static_cast<std::uint32_t>(31 - __builtin_clz(missed));
        missed &= (1u << lane) - 1;
        if (MendLane(run, sums, WideLaneLength * lane, WideLaneLength * (lane + 1),
                     Chain{guessedRight[lane], guessedTwoRight[lane]}) &&
            lane > 0) {
            missed |= 1u << (lane - 1);
        }
    }
}
#else
constexpr std::uint32_t SumsBeyondWideRun = 0;
#endif

// A run set to 0 by eighteen stores of sixteen bytes, written out rather
// than as a loop, which the compiler would make an inlined memset: a string
// store, slow to start for so few bytes.
#if defined(__SSE2__)
template <std::size_t... Block>
void StoreZeros(std::uint8_t* run, std::index_sequence<Block...>)
{
    (_mm_storeu_si128(reinterpret_cast<__m128i*>(run + 16 * Block), _mm_setzero_si128()), ...);
}
#endif

void Blacken(std::uint8_t* run)
{
#if defined(__SSE2__)
    StoreZeros(run, std::make_index_sequence<RunLength / 16>());
#else
    std::memset(run, 0, RunLength);
#endif
}

}  // namespace

void BlurPage8(Page& page)
{
    std::uint8_t* p = page.data();
    std::uint16_t sums[RunLength + std::max(SumsBeyondRun, SumsBeyondWideRun)] = {};
#if defined(FILTERS_AVX2)
    const bool avx2 = CanUseAvx2();
    const bool wide = CanUseAvx512Vbmi();
#endif
    for (std::uint32_t first = LastBlurred + 1 - RunLength; first >= FirstBlurred; first -= RunLength) {
        std::uint8_t* run = p + first;
        // A run with nothing around it but black (a byte's own value is not
        // among its samples) turns black at once.
#if defined(FILTERS_AVX2)
        if (avx2) {
            if (AroundRunBlack(p, first)) {
                Blacken(run);
            } else if (wide) {
                SumOtherSamplesWide(p, first, sums);
                ChainRunInWideLanes(run, sums);
            } else {
                SumOtherSamplesAvx2(p, first, sums);
                ChainRunInVectorLanes(run, sums);
            }
            continue;
        }
#endif
#if defined(__SSE2__)
        if (AroundRunBlackSse2(p, first)) {
            Blacken(run);
        } else {
            SumOtherSamples(p, first, sums);
            ChainRunInVectorLanesSse2(run, sums);
        }
#else
        const bool lit = SumOtherSamples(p, first, sums);
        if (!lit && run[RunLength] == 0 && run[RunLength + 1] == 0) {
            Blacken(run);
            continue;
        }
        ChainRunInFourLanes(run, sums);
#endif
    }
}
