// The work pages and the whole-page operations that the parts and the
// precalculation share. A destination that may also be the Screen is a
// plain byte pointer to the start of a 64000-byte (or larger) frame.
#pragma once

#include <cstdint>

#include "gfx/page.h"

// Takes the page from the heap (exit 203 when it cannot be granted).
void AllocPage(Page*& page);
// Gives it back and clears the pointer (exit 204 when the page is not one
// that AllocPage handed out, e.g. freed twice).
void FreePage(Page*& page);

// entry i = (i * stride) mod 65536, i = 0 .. 255.
void BuildRowOffsets(std::uint16_t* table, std::uint16_t stride);

// Offsets 0 .. 63999; the bytes behind the picture are left alone.
void FillPage(Page& page, std::uint8_t value);
void CopyPage(const Page& source, std::uint8_t* destination);
inline void CopyPage(const Page& source, Page& destination)
{
    CopyPage(source, destination.data());
}

// destination[2k] = source[2k + 1], destination[2k + 1] = source[2k] for
// k = 0 .. 32000 (one pair beyond the picture); source may be destination.
void SwapBytePairs(const Page& source, Page& destination);

// 4-sample average over the page as one ring of 65536 bytes, in place,
// walking offsets 65535 down to 1.
void BlurTexture(Page& page);
// 4-sample average of a picture into destination, offsets 63680 down to 321.
void BlurPageInto(const Page& source, std::uint8_t* destination);
inline void BlurPageInto(const Page& source, Page& destination)
{
    BlurPageInto(source, destination.data());
}
// 8-sample average of a picture in place, offsets 63680 down to 321.
void BlurPage8(Page& page);

// The same three filters one byte at a time, as defined above: the faster
// forms must give exactly these bytes.
void BlurPageIntoScalar(const Page& source, std::uint8_t* destination);
void BlurPage8Scalar(Page& page);
void BlurTextureScalar(Page& page);
