#include "engine/face_order.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/engine_settings.h"
#include "engine/face_quicksort.h"
#include "engine/scene_arrays.h"
#include "engine/scene_objects.h"

namespace {

std::int16_t KeyAt(std::int32_t position)
{
    return FaceKey[FaceOrder[position]];
}

// FaceOrder[0 .. last] sorted through a copy of the faces with their keys;
// the copy's room and the sort's lists grow with the scene and are kept.
void QuicksortFaces(std::int32_t last)
{
    static std::vector<KeyedFace> entries;
    static std::vector<std::int32_t> scratch;
    const auto count = static_cast<std::size_t>(last) + 1;
    if (entries.size() < count) {
        entries.resize(count);
        scratch.resize(2 * count);
    }
    for (std::size_t n = 0; n < count; ++n) entries[n] = {FaceKey[FaceOrder[n]], FaceOrder[n]};
    QuicksortListed(entries.data(), 0, last, scratch.data());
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
