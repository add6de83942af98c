// Whether two byte ranges share a byte. The whole-page kernels that run
// sixteen bytes at a time use it to keep the one-byte order of their plain
// form when a caller hands them overlapping pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

inline bool RangesOverlap(const void* a, std::size_t aBytes, const void* b, std::size_t bBytes)
{
    const auto* first = static_cast<const std::uint8_t*>(a);
    const auto* second = static_cast<const std::uint8_t*>(b);
    const std::less<const std::uint8_t*> before;
    return before(first, second + bBytes) && before(second, first + aBytes);
}
