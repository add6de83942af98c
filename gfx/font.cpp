#include "gfx/font.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/byte_ranges.h"

namespace {

constexpr int FontStride = 320;
constexpr int CellWidth = 30;

std::uint8_t ToCapital(std::uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c;
}

// Calls drawRow(font bytes, destination row, column, count) for the part
// of every box row of every glyph that falls inside the destination's
// drawable rows and columns, the glyphs in the order of the text. Where the
// destination shares bytes with the font page, a glyph's bytes can be read
// after they are drawn over, so the walk keeps the glyph's own order then,
// one byte at a time column by column.
template <typename DrawRow>
void WalkText(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, const std::uint8_t* destination,
              std::size_t destinationBytes, int rows, int columns, DrawRow drawRow)
{
    const bool byColumns = RangesOverlap(font.data(), PageBytes, destination, destinationBytes);
    auto penX = static_cast<std::uint16_t>(x);
    const int firstRow = std::max(0, -y), endRow = std::min(GlyphBoxRows, rows - y);
    for (const char ch : text) {
        const std::uint8_t c = ToCapital(static_cast<std::uint8_t>(ch));
        const int left = static_cast<std::int16_t>(penX);
        const int first = std::max(0, -left), end = std::min(GlyphBoxColumns, columns - left);
        if (c != ' ' && first < end) {
            const GlyphBox box = FindGlyph(c);
            // Every box lies inside the font picture (offsets 0 .. 20991).
            const std::uint8_t* ink = font.data() + FontStride * box.top + box.x;
            if (byColumns) {
                for (int j = first; j < end; ++j) {
                    for (int k = firstRow; k < endRow; ++k) drawRow(ink + FontStride * k + j, y + k, left + j, 1);
                }
            } else {
                for (int k = firstRow; k < endRow; ++k) {
                    drawRow(ink + FontStride * k + first, y + k, left + first, end - first);
                }
            }
        }
        penX = static_cast<std::uint16_t>(penX + GlyphAdvance);
    }
}

#if defined(__SSE2__)
// A whole glyph row, sixteen bytes at a time: where the font byte is 0 the
// destination byte is written back unchanged.
template <typename Combine>
void DrawWholeRow(const std::uint8_t* ink, std::uint8_t* to, Combine combine)
{
    const __m128i zero = _mm_setzero_si128();
    for (int j = 0; j < GlyphBoxColumns; j += 16) {
        const __m128i font = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ink + j));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + j));
        const __m128i blank = _mm_cmpeq_epi8(font, zero);
        const __m128i drawn = _mm_or_si128(_mm_and_si128(blank, old), _mm_andnot_si128(blank, combine(old, font)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j), drawn);
    }
}
#endif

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
    WalkText(text, x, y, font, destination, PictureBytes, 199, 319,
             [&](const std::uint8_t* ink, int row, int column, int count) {
                 std::uint8_t* to = destination + 320 * row + column;
#if defined(__SSE2__)
                 if (count == GlyphBoxColumns) {
                     const __m128i ink16 = _mm_set1_epi8(static_cast<char>(colour));
                     DrawWholeRow(ink, to, [ink16](__m128i, __m128i) { return ink16; });
                     return;
                 }
#endif
                 for (int j = 0; j < count; ++j) {
                     if (ink[j] != 0) to[j] = colour;
                 }
             });
}

void DrawText256(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, Page& destination,
                 std::uint8_t colour)
{
    WalkText(text, x, y, font, destination.data(), PageBytes, 255, 255,
             [&](const std::uint8_t* ink, int row, int column, int count) {
                 std::uint8_t* to = destination.data() + 256 * row + column;
                 for (int j = 0; j < count; ++j) {
                     if (ink[j] != 0) to[j] = colour;
                 }
             });
}

void DrawTextAdd(std::string_view text, std::int16_t x, std::int16_t y, const Page& font, std::uint8_t* destination,
                 std::uint8_t)
{
    WalkText(text, x, y, font, destination, PictureBytes, 199, 319,
             [&](const std::uint8_t* ink, int row, int column, int count) {
                 std::uint8_t* to = destination + 320 * row + column;
#if defined(__SSE2__)
                 if (count == GlyphBoxColumns) {
                     const __m128i hold = _mm_set1_epi8(127);
                     DrawWholeRow(ink, to, [hold](__m128i old, __m128i font) {
                         return _mm_min_epu8(_mm_add_epi8(old, font), hold);
                     });
                     return;
                 }
#endif
                 for (int j = 0; j < count; ++j) {
                     if (ink[j] == 0) continue;
                     const auto sum = static_cast<std::uint8_t>(to[j] + ink[j]);
                     to[j] = sum > 127 ? std::uint8_t{127} : sum;
                 }
             });
}
