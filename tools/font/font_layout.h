// Where the glyphs sit in the 320 x 80 font image: four bands of ten
// 30-pixel cells, ink only in columns 5 to 24 of a cell and in the ink rows
// of its band. The text drawers find a glyph by this same layout.
#pragma once

#include <optional>

constexpr int FontWidth = 320;
constexpr int FontHeight = 80;
constexpr int CellWidth = 30;
constexpr int InkLeft = 5;  // first ink column inside a cell
constexpr int InkWidth = 20;  // ink columns 5 to 24
constexpr unsigned char FontInk = 15;

struct GlyphPlace {
    int cell;  // 0 to 9, left to right
    int firstRow;  // first ink row of the band in the image
    int rows;  // number of ink rows of the band
};

// The band and cell of a character, for A-Z and 0-9 only.
inline std::optional<GlyphPlace> PlaceOf(char c)
{
    if (c >= 'A' && c <= 'J') return GlyphPlace{c - 'A', 2, 13};
    if (c >= 'K' && c <= 'T') return GlyphPlace{c - 'K', 18, 13};
    if (c >= 'U' && c <= 'Z') return GlyphPlace{c - 'U', 34, 13};
    if (c >= '0' && c <= '9') return GlyphPlace{c - '0', 50, 14};
    return std::nullopt;
}
