#include "engine/face_order.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "engine/scene_objects.h"

namespace {

std::int16_t KeyAt(std::int32_t position)
{
    return FaceKey[FaceOrder[position]];
}

// A face and its key side by side, so that each comparison of the sort
// reads one place instead of two that depend on each other.
struct KeyedFace {
    std::int16_t key;
    std::uint16_t face;
};

// Equal keys end wherever this partitioning leaves them; the same scheme
// gives the same picture where such faces overlap.
void Quicksort(KeyedFace* entries, std::int32_t left, std::int32_t right)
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
    if (left < j) Quicksort(entries, left, j);
    if (i < right) Quicksort(entries, i, right);
}

// FaceOrder[0 .. last] sorted through a copy of the faces with their keys;
// the copy's room grows with the scene and is kept.
void QuicksortFaces(std::int32_t last)
{
    static std::vector<KeyedFace> entries;
    const auto count = static_cast<std::size_t>(last) + 1;
    if (entries.size() < count) entries.resize(count);
    for (std::size_t n = 0; n < count; ++n) entries[n] = {FaceKey[FaceOrder[n]], FaceOrder[n]};
    Quicksort(entries.data(), 0, last);
    for (std::size_t n = 0; n < count; ++n) FaceOrder[n] = entries[n].face;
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
        QuicksortFaces(last);
    } else if (SortMethod == 3) {
        ExchangeSort(last);
    }
}
