// The painter's quicksort on faces with their keys: the plain form and one
// that finds each partition's exchanges without a branch a key, which
// leaves every entry where the plain form does, ties included.
#pragma once

#include <cstdint>

// A face and its key side by side, so that each comparison of the sort
// reads one place instead of two that depend on each other.
struct KeyedFace {
    std::int16_t key;
    std::uint16_t face;
};

// entries[left .. right] ascending by key; equal keys end wherever this
// partitioning leaves them.
void QuicksortPlain(KeyedFace* entries, std::int32_t left, std::int32_t right);

// The same exchanges as QuicksortPlain; scratch has room for twice the
// range's entries.
void QuicksortListed(KeyedFace* entries, std::int32_t left, std::int32_t right, std::int32_t* scratch);
