// Laying the glyphs out into the 320 x 80 font picture.
#pragma once

#include <cstdint>
#include <vector>

#include "glyph_text.h"

// FontWidth x FontHeight bytes, row by row: 0 background, FontInk ink.
std::vector<std::uint8_t> MakeFontImage(const GlyphSet& set);
