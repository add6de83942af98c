// The bitmap font: glyphs are 32 x 16 boxes of the font page (the loaded
// 320-wide font picture), copied wherever their bytes are not 0. Lower-case
// letters draw as capitals, a space draws nothing, and the pen moves 18
// pixels right per character. Row 199 and column 319 of a picture (row and
// column 255 of a texture) are never drawn.
#pragma once

#include <cstdint>
#include <string_view>

#include "gfx/page.h"

// Pen advance per character, glyph box size.
constexpr int GlyphAdvance = 18;
constexpr int GlyphBoxColumns = 32;
constexpr int GlyphBoxRows = 16;

// Where a character's glyph box starts in the font page (after the turn to
// capitals): column of its left edge and its top row.
struct GlyphBox {
    int x;
    int top;
};
GlyphBox FindGlyph(std::uint8_t c);

// One colour into a 320-wide picture (a page or the Screen).
void DrawText(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, std::uint8_t* destination,
              std::uint8_t colour);
inline void DrawText(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, Page& destination,
                     std::uint8_t colour)
{
    DrawText(text, x, y, font, destination.data(), colour);
}

// One colour into a 256-wide texture.
void DrawText256(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, Page& destination,
                 std::uint8_t colour);

// Adds the font bytes to a 320-wide picture: the 8-bit sum, held to 127.
// The colour is not used.
void DrawTextAdd(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, std::uint8_t* destination,
                 std::uint8_t colour);
inline void DrawTextAdd(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, Page& destination,
                        std::uint8_t colour)
{
    DrawTextAdd(text, x, y, font, destination.data(), colour);
}
