/*
 * Paints the '#' marks of a glyph set into a zero-filled picture at the places PlaceOf gives; the
 * set must have passed ReadGlyphText, since neither characters nor row sizes are checked here.
 */
#include "font_image.h"

#include "font_layout.h"

std::vector<std::uint8_t> MakeFontImage(const GlyphSet& set)
{
    std::vector<std::uint8_t> image(FontWidth * FontHeight, 0);
    for (const auto& [c, rows] : set.glyphs) {
        GlyphPlace place = *PlaceOf(c);
        int left = place.cell * CellWidth + InkLeft;
        for (int r = 0; r < place.rows; ++r) {
            for (int col = 0; col < InkWidth; ++col) {
                if (rows[r][col] == '#') {
                    // The top left mark of 'L' (cell 1, first row 18) lands at 18 * 320 + 35 =
                    // 5795.
                    image[(place.firstRow + r) * FontWidth + left + col] = FontInk;
                }
            }
        }
    }
    return image;
}
