// The font drawers over a small font page of our own: every glyph cell of
// the four bands holds a solid block of ink 15 in its ink rows and columns
// 5 .. 24, so a drawn glyph is a 20 x 13 (or 20 x 14) rectangle.
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>

#include "gfx_test_pages.h"

namespace {

constexpr std::uint8_t Ink = 15;

struct Band {
    int firstInkRow, lastInkRow, cells;
};
constexpr Band Bands[] = {{2, 14, 10}, {18, 30, 10}, {34, 46, 6}, {50, 63, 10}};

std::unique_ptr<Page> BlockFont()
{
    auto font = FilledPage(0);
    for (const Band& band : Bands) {
        for (int cell = 0; cell < band.cells; ++cell) {
            for (int row = band.firstInkRow; row <= band.lastInkRow; ++row) {
                for (int column = 5; column <= 24; ++column) font->bytes[320 * row + cell * 30 + column] = Ink;
            }
        }
    }
    return font;
}

// The rectangle, in destination rows and columns, that every changed byte
// lies in, and how many bytes changed.
struct Drawn {
    int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1, count = 0;
};

Drawn Changes(const Page& page, std::uint8_t background, int stride)
{
    Drawn d;
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        if (page.bytes[o] == background) continue;
        const int row = static_cast<int>(o) / stride, column = static_cast<int>(o) % stride;
        d.top = std::min(d.top, row);
        d.bottom = std::max(d.bottom, row);
        d.left = std::min(d.left, column);
        d.right = std::max(d.right, column);
        ++d.count;
    }
    return d;
}

void ExpectSolid(const Page& page, std::uint8_t background, int stride, int top, int bottom, int left, int right)
{
    const Drawn d = Changes(page, background, stride);
    EXPECT_EQ(d.top, top);
    EXPECT_EQ(d.bottom, bottom);
    EXPECT_EQ(d.left, left);
    EXPECT_EQ(d.right, right);
    EXPECT_EQ(d.count, (bottom - top + 1) * (right - left + 1));
}

TEST(FindGlyph, PlacesEveryBandAndTheCodesBelowA)
{
    struct Case {
        char c;
        int x, top;
    };
    const Case cases[] = {
        {'A', 0, 0},  {'J', 270, 0},  {'K', 0, 15},   {'T', 270, 15}, {'U', 0, 33},   {'Z', 150, 33},
        {'0', 0, 49}, {'9', 270, 49}, {'.', -60, 49}, {'@', 480, 49}, {'[', 180, 33},
    };
    for (const Case& c : cases) {
        const GlyphBox box = FindGlyph(static_cast<std::uint8_t>(c.c));
        EXPECT_EQ(box.x, c.x) << c.c;
        EXPECT_EQ(box.top, c.top) << c.c;
    }
}

TEST(FindGlyph, EveryByteValueKeepsItsBoxInsideTheFontPicture)
{
    // The farthest box is that of '@' (digit band, x = 480), ending on row 64.
    int lowest = PageBytes, highest = -1;
    for (int c = 0; c < 256; ++c) {
        const GlyphBox box = FindGlyph(static_cast<std::uint8_t>(c));
        lowest = std::min(lowest, 320 * box.top + box.x);
        highest = std::max(highest, 320 * (box.top + GlyphBoxRows - 1) + box.x + GlyphBoxColumns - 1);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_EQ(highest, 320 * 64 + 480 + 31);
    EXPECT_LT(highest, 320 * 80);
}

struct ClipCase {
    const char* name;
    std::int16_t x, y;
    int top, bottom, left, right;  // the drawn block, destination coordinates
};

void PrintTo(const ClipCase& c, std::ostream* os)
{
    *os << c.name << " at " << c.x << "," << c.y;
}

class DrawTextClipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(DrawTextClipping, DrawsTheVisiblePartOfTheGlyphOnly)
{
    // The additive drawer clips as the one-colour one does.
    const ClipCase& c = GetParam();
    auto font = BlockFont();
    auto page = FilledPage(0);
    DrawText("A", c.x, c.y, *font, *page, 200);
    ExpectSolid(*page, 0, 320, c.top, c.bottom, c.left, c.right);
    auto added = FilledPage(0);
    DrawTextAdd("A", c.x, c.y, *font, *added, 200);
    ExpectSolid(*added, 0, 320, c.top, c.bottom, c.left, c.right);
}

INSTANTIATE_TEST_SUITE_P(Glyph, DrawTextClipping,
                         ::testing::Values(ClipCase{"Inside", 100, 50, 52, 64, 105, 124},
                                           // Rows 190 .. 198 only: box rows 0 .. 8, of which 2 .. 8 hold ink.
                                           ClipCase{"Bottom", 100, 190, 192, 198, 105, 124},
                                           // The first 10 box columns are skipped.
                                           ClipCase{"Left", -10, 50, 52, 64, 0, 14},
                                           ClipCase{"Top", 100, -5, 0, 9, 105, 124},
                                           // Column 319 is never drawn.
                                           ClipCase{"Right", 300, 50, 52, 64, 305, 318}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST(DrawText, GlyphsOutsideThePictureDrawNothing)
{
    auto font = BlockFont();
    auto page = FilledPage(0);
    for (const auto& [x, y] : {std::pair<int, int>{100, 197}, {100, -15}, {-25, 50}, {315, 50}, {-32768, 0}}) {
        DrawText("A", static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), *font, *page, 200);
    }
    EXPECT_EQ(page->bytes, FilledPage(0)->bytes);
}

TEST(DrawText, EmptyTextsAndSpacesDrawNothing)
{
    auto font = BlockFont();
    auto page = FilledPage(0);
    DrawText("", 10, 10, *font, *page, 200);
    DrawText("     ", 10, 10, *font, *page, 200);
    EXPECT_EQ(page->bytes, FilledPage(0)->bytes);
}

TEST(DrawText, LowerCaseDrawsAsCapitalsAndThePenMoves18PerCharacterSpacesIncluded)
{
    auto font = BlockFont();
    auto upper = FilledPage(0);
    auto lower = FilledPage(0);
    DrawText("A K", 20, 40, *font, *upper, 200);
    DrawText("a k", 20, 40, *font, *lower, 200);
    EXPECT_EQ(upper->bytes, lower->bytes);
    // A at pen 20 (band 1: box rows 2 .. 14); K at pen 56 (band 2: its box
    // starts on row 15, its ink on row 18, so box rows 3 .. 15).
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const bool a = row >= 42 && row <= 54 && column >= 25 && column <= 44;
            const bool k = row >= 43 && row <= 55 && column >= 61 && column <= 80;
            ASSERT_EQ(upper->bytes[320 * row + column], (a || k) ? 200 : 0) << row << "," << column;
        }
    }
}

TEST(DrawText, WritesIntoAnyPictureBuffer)
{
    auto font = BlockFont();
    std::uint8_t frame[64000] = {};
    DrawText("1", 0, 0, *font, frame, 9);
    // The digit band's ink rows are 50 .. 63: box rows 1 .. 14.
    EXPECT_EQ(frame[320 * 1 + 5], 9);
    EXPECT_EQ(frame[320 * 14 + 24], 9);
    EXPECT_EQ(frame[320 * 0 + 5], 0);
    EXPECT_EQ(frame[320 * 15 + 5], 0);
}

TEST(DrawText256, ClipsAtRowAndColumn255)
{
    auto font = BlockFont();
    auto page = FilledPage(0);
    DrawText256("A", 240, 245, *font, *page, 200);
    ExpectSolid(*page, 0, 256, 247, 254, 245, 254);
}

TEST(DrawText256, UsesTheTextureStride)
{
    auto font = BlockFont();
    auto page = FilledPage(0);
    DrawText256("A", 100, 50, *font, *page, 200);
    ExpectSolid(*page, 0, 256, 52, 64, 105, 124);
}

TEST(DrawTextAdd, AddsTheFontByteAndHoldsSumsAbove127)
{
    auto font = BlockFont();
    auto page = FilledPage(0);
    DrawTextAdd("A", 100, 50, *font, *page, 200);  // the colour is not used
    ExpectSolid(*page, 0, 320, 52, 64, 105, 124);
    EXPECT_EQ(page->bytes[320 * 52 + 105], 15);
    for (int call = 1; call < 9; ++call) DrawTextAdd("A", 100, 50, *font, *page, 0);
    EXPECT_EQ(page->bytes[320 * 52 + 105], 127);  // 135 held
    EXPECT_EQ(page->bytes[320 * 64 + 124], 127);
}

TEST(DrawTextAdd, SumsWrapModulo256BeforeTheHold)
{
    auto font = BlockFont();
    auto page = FilledPage(250);
    DrawTextAdd("A", 100, 50, *font, *page, 0);
    EXPECT_EQ(page->bytes[320 * 52 + 105], 9);
    EXPECT_EQ(page->bytes[320 * 52 + 104], 250);
}

TEST(DrawTextAdd, NeighboursAddTwiceWhereTheirInkMeets)
{
    auto font = BlockFont();
    auto page = FilledPage(0);
    DrawTextAdd("AA", 0, 0, *font, *page, 0);
    // Box columns 23 and 24 of the first glyph are columns 5 and 6 of the second.
    for (int column = 5; column <= 42; ++column) {
        EXPECT_EQ(page->bytes[320 * 2 + column], (column == 23 || column == 24) ? 30 : 15) << column;
    }
}

// The drawers one pixel at a time, as the font's rules say, over noise: a
// font page of noise inks (0 in a quarter of the bytes) and destinations
// of noise, with texts at every edge of the drawable area.
std::unique_ptr<Page> NoisePage(std::uint32_t seed, bool someZero)
{
    std::mt19937 random(seed);
    auto page = std::make_unique<Page>();
    for (auto& b : page->bytes) {
        const auto value = static_cast<std::uint8_t>(random());
        b = someZero && value % 4 == 0 ? 0 : value;
    }
    return page;
}

enum class Drawer { Colour, Texture, Add };

void ReferenceDraw(Drawer drawer, std::string_view text, int x, int y, const Page& font, Page& to, std::uint8_t colour)
{
    const int stride = drawer == Drawer::Texture ? 256 : 320;
    const int rows = drawer == Drawer::Texture ? 255 : 199, columns = drawer == Drawer::Texture ? 255 : 319;
    int penX = x;
    for (const char ch : text) {
        auto c = static_cast<std::uint8_t>(ch);
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 32);
        if (c != ' ') {
            const GlyphBox box = FindGlyph(c);
            for (int j = 0; j < 32; ++j) {
                for (int k = 0; k < 16; ++k) {
                    const std::uint8_t ink = font.bytes[static_cast<std::size_t>(320 * (box.top + k) + box.x + j)];
                    const int row = y + k, column = penX + j;
                    if (ink == 0 || row < 0 || row >= rows || column < 0 || column >= columns) continue;
                    std::uint8_t& pixel = to.bytes[static_cast<std::size_t>(stride * row + column)];
                    if (drawer == Drawer::Add) {
                        const auto sum = static_cast<std::uint8_t>(pixel + ink);
                        pixel = sum > 127 ? 127 : sum;
                    } else {
                        pixel = colour;
                    }
                }
            }
        }
        penX += 18;
    }
}

TEST(Drawers, GiveThePixelByPixelBytesOverNoiseAtEveryEdge)
{
    const auto font = NoisePage(1, true);
    // Letters, digits, spaces, punctuation and bytes above 127; neighbours
    // overlap, which the adding drawer adds twice.
    const std::string text = "Az09 .Q\xC8\xFFk";
    struct Pen {
        int x, y;
    };
    const Pen pens[] = {{100, 50}, {-40, -20}, {-10, 190}, {300, 5}, {250, 240}, {-20, 185}, {0, 0}, {-300, 100}};
    for (const Drawer drawer : {Drawer::Colour, Drawer::Texture, Drawer::Add}) {
        for (const Pen pen : pens) {
            auto drawn = NoisePage(2, false), expected = NoisePage(2, false);
            const auto x = static_cast<std::int16_t>(pen.x), y = static_cast<std::int16_t>(pen.y);
            if (drawer == Drawer::Colour) DrawText(text, x, y, *font, *drawn, 201);
            if (drawer == Drawer::Texture) DrawText256(text, x, y, *font, *drawn, 201);
            if (drawer == Drawer::Add) DrawTextAdd(text, x, y, *font, *drawn, 201);
            ReferenceDraw(drawer, text, pen.x, pen.y, *font, *expected, 201);
            ASSERT_EQ(drawn->bytes, expected->bytes)
                << "drawer " << static_cast<int>(drawer) << " at " << pen.x << ", " << pen.y;

            // Into the font page itself: glyphs read bytes drawn before them.
            auto own = std::make_unique<Page>(*font), ownExpected = std::make_unique<Page>(*font);
            if (drawer == Drawer::Colour) DrawText(text, x, y, *own, *own, 201);
            if (drawer == Drawer::Texture) DrawText256(text, x, y, *own, *own, 201);
            if (drawer == Drawer::Add) DrawTextAdd(text, x, y, *own, *own, 201);
            ReferenceDraw(drawer, text, pen.x, pen.y, *ownExpected, *ownExpected, 201);
            ASSERT_EQ(own->bytes, ownExpected->bytes)
                << "own page, drawer " << static_cast<int>(drawer) << " at " << pen.x << ", " << pen.y;
        }
    }
}

}  // namespace
