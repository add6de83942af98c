#include "gfx/palette.h"

#include "platform/display.h"

std::uint8_t SavedPalette[PaletteBytes];

void ReadPalette(std::uint8_t* buffer)
{
    for (std::uint32_t index = 0; index < 256; ++index) {
        const Colour colour = GetColour(static_cast<std::uint8_t>(index));
        buffer[3 * index] = colour.r;
        buffer[3 * index + 1] = colour.g;
        buffer[3 * index + 2] = colour.b;
    }
}

namespace {

// The entries first .. last of palette, each component through f, written
// to the display at once: the per-entry writes would cost as much as the
// arithmetic many times over.
template <typename Component>
void SetPaletteThrough(const std::uint8_t* palette, std::uint8_t first, std::uint8_t last, Component f)
{
    if (first > last) return;
    std::uint8_t written[PaletteBytes];
    for (std::uint32_t i = 3u * first; i < 3u * (last + 1u); ++i) written[i] = f(palette[i]);
    SetColours(first, last - first + 1, written + 3 * first);
}

}  // namespace

void SetPaletteScaled(const std::uint8_t* palette, std::uint16_t scale, std::uint8_t first, std::uint8_t last)
{
    // A 32-bit product: 255 * 65535 fits; the quotient's low byte is what
    // reaches the display.
    SetPaletteThrough(palette, first, last,
                      [scale](std::uint8_t c) { return static_cast<std::uint8_t>(std::uint32_t{c} * scale / 64); });
}

void SetPaletteAdded(const std::uint8_t* palette, std::uint16_t add, std::uint8_t first, std::uint8_t last)
{
    SetPaletteThrough(palette, first, last, [add](std::uint8_t c) {
        const auto sum = static_cast<std::uint8_t>(c + add);
        return sum > 63 ? std::uint8_t{63} : sum;
    });
}

void BlendPalettes(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* destination, std::uint16_t t,
                   std::uint8_t first, std::uint8_t last)
{
    // Callers pass t from 0 to 64.
    const auto rest = static_cast<std::uint16_t>(64 - t);
    for (std::uint32_t i = 3u * first; i < 3u * (last + 1u); ++i) {
        // Each share is truncated by itself: 63 and 63 at t = 32 give 31 + 31 = 62. At t = 64 the
        // result is exactly a, at t = 0 exactly b.
        const std::uint32_t fromA = std::uint32_t{a[i]} * t / 64;
        const std::uint32_t fromB = std::uint32_t{b[i]} * rest / 64;
        destination[i] = static_cast<std::uint8_t>(fromA + fromB);
    }
}
