#include "gfx/pages.h"

// All three filters walk offsets downwards and add bytes into a 16-bit sum;
// the in-place ones therefore read new values above the current offset and
// old ones below it, and the pictures depend on that order.

void BlurTexture(Page& page)
{
    for (std::uint32_t o = 65535; o >= 1; --o) {
        const auto at = static_cast<std::uint16_t>(o);
        const std::uint16_t sum = static_cast<std::uint16_t>(
            page[static_cast<std::uint16_t>(at - 256)] + page[static_cast<std::uint16_t>(at + 256)] +
            page[static_cast<std::uint16_t>(at - 1)] + page[static_cast<std::uint16_t>(at + 1)]);
        page[at] = static_cast<std::uint8_t>(sum >> 2);
    }
}

void BlurPageInto(const Page& source, std::uint8_t* destination)
{
    const std::uint8_t* s = source.data();
    for (std::uint32_t o = 63680; o >= 321; --o) {
        const std::uint16_t sum = static_cast<std::uint16_t>(s[o - 1] + s[o + 1] + s[o + 320] + s[o - 320]);
        destination[o] = static_cast<std::uint8_t>(sum >> 2);
    }
}

void BlurPage8(Page& page)
{
    std::uint8_t* p = page.data();
    for (std::uint32_t o = 63680; o >= 321; --o) {
        // Left, right, below, above, two right, below-left, above-right, two left.
        const std::uint16_t sum = static_cast<std::uint16_t>(p[o - 1] + p[o + 1] + p[o + 320] + p[o - 320] +
                                                             p[o + 2] + p[o + 319] + p[o - 319] + p[o - 2]);
        p[o] = static_cast<std::uint8_t>(sum >> 3);
    }
}
