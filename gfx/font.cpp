#include "gfx/font.h"

namespace {

constexpr int FontStride = 320;
constexpr int CellWidth = 30;

std::uint8_t ToCapital(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

// Calls plot(row, column, font byte) for every ink byte of every glyph box
// that falls inside the destination's drawable rows and columns.
template <typename Plot>
void WalkText(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, int rows, int columns,
              Plot plot)
{
    auto penX = static_cast<std::uint16_t>(x);
    for (const char ch : text) {
        const std::uint8_t c = ToCapital(static_cast<std::uint8_t>(ch));
        if (c != ' ') {
            const GlyphBox box = FindGlyph(c);
            const int left = static_cast<std::int16_t>(penX);
            for (int j = 0; j < GlyphBoxColumns; ++j) {
                const int column = left + j;
                for (int k = 0; k < GlyphBoxRows; ++k) {
                    const int row = y + k;
                    // Every box lies inside the font picture (offsets 0 .. 20991).
                    const std::uint8_t ink = font[static_cast<std::uint16_t>(FontStride * (box.top + k) + box.x + j)];
                    if (ink != 0 && row >= 0 && row < rows && column >= 0 && column < columns) {
                        plot(row, column, ink);
                    }
                }
            }
        }
        penX = static_cast<std::uint16_t>(penX + GlyphAdvance);
    }
}

}  // namespace

GlyphBox FindGlyph(std::uint8_t c)
{
    const int n = c - 65;
    // Below A: the digit band, so that '0' (n = -17) lands in cell 0.
    if (n < 0) return {(n + 17) * CellWidth, 49};
    if (n <= 9) return {n * CellWidth, 0};
    if (n <= 19) return {(n - 10) * CellWidth, 15};
    return {(n - 20) * CellWidth, 33};
}

void DrawText(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, std::uint8_t* destination,
              std::uint8_t colour)
{
    WalkText(text, x, y, font, 199, 319,
             [&](int row, int column, std::uint8_t) { destination[320 * row + column] = colour; });
}

void DrawText256(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, Page& destination,
                 std::uint8_t colour)
{
    WalkText(text, x, y, font, 255, 255, [&](int row, int column, std::uint8_t) {
        destination[static_cast<std::uint16_t>(256 * row + column)] = colour;
    });
}

void DrawTextAdd(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, std::uint8_t* destination,
                 std::uint8_t)
{
    WalkText(text, x, y, font, 199, 319, [&](int row, int column, std::uint8_t ink) {
        std::uint8_t& pixel = destination[320 * row + column];
        const auto sum = static_cast<std::uint8_t>(pixel + ink);
        pixel = sum > 127 ? std::uint8_t{127} : sum;
    });
}
