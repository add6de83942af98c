#include "engine/face_quicksort.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Ranges this short are left to the plain form, where the lists cost more
// than the branches they save.
constexpr std::int32_t ListedFrom = 8;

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

// The plain partition's scans stop, from the left, at the places whose key
// is not below the pivot (the list up) and, from the right, at those whose
// key is not above it (the list down), in turn: its k-th exchange is of
// up[k] and down[k], for as long as up[k] <= down[k] (the places exchanged
// before lie outside the two, so both still hold their own keys). The
// scans that end it stop at the first place after the last exchange that
// holds a key on its side, which is up[m] or, past that, the last place
// exchanged on the other side: so the lists, made without a branch a key,
// give the same exchanges and the same ends.
void QuicksortListed(KeyedFace* entries, std::int32_t left, std::int32_t right, std::int32_t* scratch)
{
    for (;;) {
        if (right - left < ListedFrom) {
            QuicksortPlain(entries, left, right);
            return;
        }
        const std::int16_t pivot = entries[(left + right) / 2].key;
        std::int32_t* const up = scratch;
        std::int32_t* const down = scratch + (right - left + 1);
        std::int32_t ups = 0, downs = 0;
        for (std::int32_t x = left, y = right; x <= right; ++x, --y) {
            up[ups] = x;
            ups += entries[x].key >= pivot;
            down[downs] = y;
            downs += entries[y].key <= pivot;
        }
        // The pivot's own key is on both lists, so neither is empty.
        const std::int32_t pairs = std::min(ups, downs);
        std::int32_t m = 0;
        while (m < pairs && up[m] <= down[m]) {
            std::swap(entries[up[m]], entries[down[m]]);
            ++m;
        }
        const std::int32_t nextUp = m < ups ? up[m] : std::numeric_limits<std::int32_t>::max();
        const std::int32_t nextDown = m < downs ? down[m] : std::numeric_limits<std::int32_t>::min();
        std::int32_t i, j;
        if (m == 0) {
            i = nextUp;
            j = nextDown;
        } else {
            i = up[m - 1] + 1;
            j = down[m - 1] - 1;
            if (i <= j) {
                i = std::min(nextUp, down[m - 1]);
                j = std::max(nextDown, up[m - 1]);
            }
        }
        if (left < j) QuicksortListed(entries, left, j, scratch);
        if (i >= right) return;
        left = i;
    }
}
