/*
 * Flattens all ink to one level first, so that only the blur grades the edges.
 */
#include "parts/glyph_mask.h"

#include "gfx/pages.h"

namespace {

constexpr std::uint8_t MaskInk = 127;

}  // namespace

void MakeGlyphMask(Page& page)
{
    for (std::uint32_t o = 1; o <= PictureBytes; ++o) {
        std::uint8_t& b = page[static_cast<std::uint16_t>(o)];
        if (b != 0) b = MaskInk;
    }
    BlurPage8(page);
}
