#include <cstring>

#include "gfx/pages.h"

// Fill and copy run once a frame or more; they are 16000 four-byte stores
// or moves, which memset and memcpy do at least as fast.
void FillPage(Page& page, std::uint8_t value)
{
    std::memset(page.data(), value, PictureBytes);
}

void CopyPage(const Page& source, std::uint8_t* destination)
{
    std::memmove(destination, source.data(), PictureBytes);
}

void SwapBytePairs(const Page& source, Page& destination)
{
    for (std::uint32_t k = 0; k <= 32000; ++k) {
        const auto even = static_cast<std::uint16_t>(2 * k);
        const auto odd = static_cast<std::uint16_t>(2 * k + 1);
        const std::uint8_t first = source[even];
        const std::uint8_t second = source[odd];
        destination[even] = second;
        destination[odd] = first;
    }
}
