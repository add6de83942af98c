#include "engine/face_quicksort.h"

#include <algorithm>
#include <limits>
#include <utility>

// AVX-512 is compiled in for the list pass that asks for it and used only
// when the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define FACE_SORT_AVX512 1
#endif

#include "gfx/cpu_features.h"

namespace {

// Ranges this short are left to the plain form, where the lists cost more
// than the branches they save.
constexpr std::int32_t ListedFrom = 8;

// The places of entries[left .. right], in order, whose key is not below
// the pivot (into up) and those whose key is not above it (into down);
// returns how many of each.
std::pair<std::int32_t, std::int32_t> ListStops(const KeyedFace* entries, std::int32_t left, std::int32_t right,
                                                std::int16_t pivot, std::int32_t* up, std::int32_t* down)
{
    std::int32_t ups = 0, downs = 0;
    for (std::int32_t x = left; x <= right; ++x) {
        up[ups] = x;
        ups += entries[x].key >= pivot;
        down[downs] = x;
        downs += entries[x].key <= pivot;
    }
    return {ups, downs};
}

#if defined(FACE_SORT_AVX512)
// The same lists, sixteen places at a time, each list's places packed
// together by the mask of their keys.
__attribute__((target("avx512f"))) std::pair<std::int32_t, std::int32_t> ListStopsAvx512(
    const KeyedFace* entries, std::int32_t left, std::int32_t right, std::int16_t pivot, std::int32_t* up,
    std::int32_t* down)
{
    const __m512i pivots = _mm512_set1_epi32(pivot);
    __m512i places = _mm512_add_epi32(_mm512_set1_epi32(left),
                                      _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    std::int32_t ups = 0, downs = 0;
    for (std::int32_t x = left; x <= right; x += 16) {
        const std::int32_t leftOver = right - x + 1;
        const auto inside = static_cast<__mmask16>(leftOver >= 16 ? 0xFFFF : (1u << leftOver) - 1);
        const __m512i faces = _mm512_maskz_loadu_epi32(inside, entries + x);
        // Each key, the low half of its entry, sign-extended.
        const __m512i keys = _mm512_maskz_srai_epi32(inside, _mm512_maskz_slli_epi32(inside, faces, 16), 16);
        const __mmask16 isUp = _mm512_mask_cmpge_epi32_mask(inside, keys, pivots);
        const __mmask16 isDown = _mm512_mask_cmple_epi32_mask(inside, keys, pivots);
        _mm512_mask_compressstoreu_epi32(up + ups, isUp, places);
        _mm512_mask_compressstoreu_epi32(down + downs, isDown, places);
        ups += __builtin_popcount(isUp);
        downs += __builtin_popcount(isDown);
        places = _mm512_add_epi32(places, _mm512_set1_epi32(16));
    }
    return {ups, downs};
}
#endif

// The plain partition's scans stop, from the left, at the places whose key
// is not below the pivot (the list up) and, from the right, at those whose
// key is not above it (the list down, read from its end), in turn: its
// k-th exchange is of up[k] and the k-th of down from the right, for as
// long as the first is not beyond the second (the places exchanged before
// lie outside the two, so both still hold their own keys). The scans that
// end it stop at the first place after the last exchange that holds a key
// on its side, which is the next entry of the list or, past that, the last
// place exchanged on the other side: so the lists, made without a branch a
// key, give the same exchanges and the same ends.
template <bool Avx512>
void SortListed(KeyedFace* entries, std::int32_t left, std::int32_t right, std::int32_t* scratch)
{
    for (;;) {
        if (right - left < ListedFrom) {
            QuicksortPlain(entries, left, right);
            return;
        }
        const std::int16_t pivot = entries[(left + right) / 2].key;
        std::int32_t* const up = scratch;
        std::int32_t* const down = scratch + (right - left + 1);
#if defined(FACE_SORT_AVX512)
        const std::pair<std::int32_t, std::int32_t> counts = Avx512
            ? ListStopsAvx512(entries, left, right, pivot, up, down)
            : ListStops(entries, left, right, pivot, up, down);
#else
        const std::pair<std::int32_t, std::int32_t> counts = ListStops(entries, left, right, pivot, up, down);
#endif
        const std::int32_t ups = counts.first, downs = counts.second;
        // The pivot's own key is on both lists, so neither is empty.
        const auto fromRight = [down, downs](std::int32_t k) { return down[downs - 1 - k]; };
        const std::int32_t pairs = std::min(ups, downs);
        std::int32_t m = 0;
        while (m < pairs && up[m] <= fromRight(m)) {
            std::swap(entries[up[m]], entries[fromRight(m)]);
            ++m;
        }
        const std::int32_t nextUp = m < ups ? up[m] : std::numeric_limits<std::int32_t>::max();
        const std::int32_t nextDown = m < downs ? fromRight(m) : std::numeric_limits<std::int32_t>::min();
        std::int32_t i, j;
        if (m == 0) {
            i = nextUp;
            j = nextDown;
        } else {
            i = up[m - 1] + 1;
            j = fromRight(m - 1) - 1;
            if (i <= j) {
                i = std::min(nextUp, fromRight(m - 1));
                j = std::max(nextDown, up[m - 1]);
            }
        }
        if (left < j) SortListed<Avx512>(entries, left, j, scratch);
        if (i >= right) return;
        left = i;
    }
}

}  // namespace

void QuicksortPlain(KeyedFace* entries, std::int32_t left, std::int32_t right)
{
    std::int32_t i = left;
    std::int32_t j = right;
    const std::int16_t pivot = entries[(left + right) / 2].key;
    do {
        while (entries[i].key < pivot) ++i;
        while (entries[j].key > pivot) --j;
        if (i <= j) {
            std::swap(entries[i], entries[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (left < j) QuicksortPlain(entries, left, j);
    if (i < right) QuicksortPlain(entries, i, right);
}

void QuicksortListed(KeyedFace* entries, std::int32_t left, std::int32_t right, std::int32_t* scratch)
{
#if defined(FACE_SORT_AVX512)
    // The byte instructions' check covers the AVX-512 foundation used here.
    if (CanUseAvx512Vbmi()) {
        SortListed<true>(entries, left, right, scratch);
        return;
    }
#endif
    SortListed<false>(entries, left, right, scratch);
}
