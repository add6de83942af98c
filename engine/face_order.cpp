#include "engine/face_order.h"

#include <cstdint>
#include <utility>

#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "engine/scene_objects.h"

namespace {

std::int16_t KeyAt(std::int32_t position) { return FaceKey[FaceOrder[position]]; }

// Equal keys end wherever this partitioning leaves them; the same scheme
// gives the same picture where such faces overlap.
void Quicksort(std::int32_t left, std::int32_t right)
{
    std::int32_t i = left;
    std::int32_t j = right;
    const std::int16_t pivot = KeyAt((left + right) / 2);
    do {
        while (KeyAt(i) < pivot) ++i;
        while (KeyAt(j) > pivot) --j;
        if (i <= j) {
            std::swap(FaceOrder[i], FaceOrder[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (left < j) Quicksort(left, j);
    if (i < right) Quicksort(i, right);
}

// Equal keys are never exchanged.
void ExchangeSort(std::int32_t last)
{
    for (std::int32_t i = 0; i <= last; ++i) {
        std::int16_t key = KeyAt(i);
        for (std::int32_t j = i; j <= last; ++j) {
            if (key > KeyAt(j)) {
                std::swap(FaceOrder[i], FaceOrder[j]);
                key = KeyAt(i);
            }
        }
    }
}

}  // namespace

void SortFaces()
{
    if (FaceTotal == 0) return;
    const std::int32_t last = std::int32_t{FaceTotal} - 1;
    if (SortMethod == 1) {
        Quicksort(0, last);
    } else if (SortMethod == 3) {
        ExchangeSort(last);
    }
}
