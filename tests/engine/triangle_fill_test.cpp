// The triangle fillers: which pixels a triangle covers, the values written
// into them, clipping, and the parameter block.
#include "engine/triangle_fill.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gfx/cpu_features.h"

namespace {

constexpr std::uint8_t Untouched = 0xEE;

class FillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page_->bytes.fill(Untouched);
        // Texel (u, v) holds 16 * (v mod 16) + (u mod 16), so that a pixel
        // tells which texel it came from.
        for (int v = 0; v < 256; ++v) {
            for (int u = 0; u < 256; ++u)
                texture_->bytes[256 * v + u] = static_cast<std::uint8_t>(16 * (v % 16) + u % 16);
        }
    }

    std::uint8_t At(int column, int row) const { return page_->bytes[320 * row + column]; }

    // Rows first .. last, columns 0 .. width - 1: '.' for untouched, '#'
    // for anything written.
    std::vector<std::string> Picture(int first, int last, int width) const
    {
        std::vector<std::string> rows;
        for (int y = first; y <= last; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += At(x, y) == Untouched ? '.' : '#';
            rows.push_back(row);
        }
        return rows;
    }

    void Shaded(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t x3, std::int16_t y3,
                std::int16_t v1 = 7, std::int16_t v2 = 7, std::int16_t v3 = 7)
    {
        DrawTriangleShaded(x1, y1, x2, y2, x3, y3, 0, v1, 0, v2, 0, v3, nullptr, page_.get());
    }

    std::unique_ptr<Page> page_ = std::make_unique<Page>();
    std::unique_ptr<Page> texture_ = std::make_unique<Page>();
};

// The edges put row y at l = 2, r = 9 - y; a span from l to r fills
// columns l - 1 .. r - 2. The row where both edges meet is empty.
TEST_F(FillTest, RightTriangleCoversKnownPixels)
{
    Shaded(2, 1, 8, 1, 2, 7);
    const std::vector<std::string> expected = {
        "..........", ".######...", ".#####....", ".####.....", ".###......",
        ".##.......", ".#........", "..........", "..........",
    };
    EXPECT_EQ(Picture(0, 8, 10), expected);
    EXPECT_EQ(At(1, 1), 7);
}

// Written at column c of row y is texel (c - 1, y - 1): the span starts one
// column left of the edge, with u one texel a pixel and v one texel a row.
TEST_F(FillTest, TexturedTriangleCopiesTheTexelsOfItsCoordinates)
{
    DrawTriangleTextured(2, 1, 8, 1, 2, 7, 0, 0, 6, 0, 0, 6, texture_.get(), page_.get());
    for (int y = 1; y <= 6; ++y) {
        for (int c = 1; c <= 7 - y; ++c) EXPECT_EQ(At(c, y), 16 * (y - 1) + (c - 1)) << c << ", " << y;
        EXPECT_EQ(At(8 - y, y), Untouched) << y;
    }
}

// The middle vertex left of the top: every span starts on the short edge.
// Its u and v take one step at once, as the top and the middle share a
// row, and then run to the bottom: again texel (c - 1, y - 1) at (c, y).
TEST_F(FillTest, SpansStartOnTheShortEdgeWhenItIsOnTheLeft)
{
    DrawTriangleTextured(8, 1, 2, 1, 8, 7, 6, 0, 0, 0, 6, 6, texture_.get(), page_.get());
    for (int y = 1; y <= 6; ++y) {
        EXPECT_EQ(At(y - 1, y), Untouched) << y;
        for (int c = y; c <= 6; ++c) EXPECT_EQ(At(c, y), 16 * (y - 1) + (c - 1)) << c << ", " << y;
        EXPECT_EQ(At(7, y), Untouched) << y;
    }
}

// Past the middle the short edge's u runs from where the upper part left
// it, 9.99998 rather than 10, to the bottom's 5: -4/3 a row. On row 5 it
// is at 7.33 and the span falls by 0.8 a pixel.
TEST_F(FillTest, LowerShortEdgeGoesOnFromTheAccumulatedValue)
{
    DrawTriangleTextured(20, 0, 10, 3, 20, 6, 0, 0, 10, 0, 5, 0, texture_.get(), page_.get());
    EXPECT_EQ(At(14, 5), Untouched);
    EXPECT_EQ(At(15, 5), 7);
    EXPECT_EQ(At(16, 5), 6);
    EXPECT_EQ(At(17, 5), 5);
    EXPECT_EQ(At(18, 5), 4);
    EXPECT_EQ(At(19, 5), Untouched);
}

// Vertices 1 and 2 share the bottom row: vertex 2 is the bottom, so the
// long edge runs from the top to it and arrives at 30.9999 on that row,
// and the row is drawn from the middle vertex's column 10 to 30.
TEST_F(FillTest, OfEqualRowsTheBottomIsTheHigherNumberedVertex)
{
    Shaded(10, 3, 31, 3, 20, 0);
    EXPECT_EQ(At(8, 3), Untouched);
    for (int x = 9; x <= 28; ++x) EXPECT_NE(At(x, 3), Untouched) << x;
    EXPECT_EQ(At(29, 3), Untouched);
}

TEST_F(FillTest, ShadedColoursInterpolateBetweenTheCorners)
{
    Shaded(10, 0, 100, 40, 30, 90, 10, 20, 30);
    int drawn = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (At(x, y) == Untouched) continue;
            ++drawn;
            ASSERT_GE(At(x, y), 10) << x << ", " << y;
            ASSERT_LE(At(x, y), 30) << x << ", " << y;
        }
    }
    EXPECT_GT(drawn, 2000);
}

struct RowCase {
    const char* name;
    std::int16_t v1, v2;
    std::vector<std::uint8_t> row;  // columns 9 .. 18 of row 0
};

class ColourRowTest : public FillTest, public ::testing::WithParamInterface<RowCase> {};

// Vertex 1 at (10, 0), vertex 2 at (20, 0), vertex 3 below vertex 1.
TEST_P(ColourRowTest, TopRowRunsFromVertexOneToVertexTwo)
{
    const RowCase& c = GetParam();
    Shaded(10, 0, 20, 0, 10, 10, c.v1, c.v2, c.v1);
    std::vector<std::uint8_t> row;
    for (int x = 9; x <= 18; ++x) row.push_back(At(x, 0));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(At(8, 0), Untouched);
    EXPECT_EQ(At(19, 0), Untouched);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourRowTest,
                         ::testing::Values(RowCase{"OneAPixel", 10, 20, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
                                           // Colours wrap modulo 256.
                                           RowCase{
                                               "WrapsPast255", 250, 260, {250, 251, 252, 253, 254, 255, 0, 1, 2, 3}},
                                           RowCase{"Falling", 30, 10, {30, 28, 26, 24, 22, 20, 18, 16, 14, 12}},
                                           // Of the difference only the low 8 bits count: 256 is
                                           // no change at all.
                                           RowCase{"DifferenceOf256IsFlat", 5, 261, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}}),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

// A span whose left end is at column -5 starts five gradient steps in and
// is drawn from column 0: colour 5 there, one more per column.
TEST_F(FillTest, SpanCutAtTheLeftEdgeStartsFurtherIn)
{
    Shaded(-5, 0, 15, 0, -5, 10, 0, 20, 0);
    for (int x = 0; x <= 13; ++x) EXPECT_EQ(At(x, 0), 5 + x) << x;
    EXPECT_EQ(At(14, 0), Untouched);
}

struct LineCase {
    const char* name;
    std::int16_t x1, x2, x3;
    int first, last;  // columns drawn on the row
};

class FlatTriangleTest : public FillTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(FlatTriangleTest, DrawsBetweenVertexOneAndVertexTwo)
{
    const LineCase& c = GetParam();
    Shaded(c.x1, 5, c.x2, 5, c.x3, 5);
    for (int x = 0; x < 320; ++x) {
        const bool inside = x >= c.first && x <= c.last;
        EXPECT_EQ(At(x, 5) != Untouched, inside) << x;
    }
    EXPECT_EQ(Picture(4, 4, 320), Picture(6, 6, 320));
    EXPECT_EQ(Picture(4, 4, 320)[0], std::string(320, '.'));
}

INSTANTIATE_TEST_SUITE_P(Rows, FlatTriangleTest,
                         ::testing::Values(LineCase{"ThirdVertexFarRight", 10, 20, 40, 9, 18},
                                           LineCase{"SecondVertexLeft", 20, 10, 40, 9, 18},
                                           LineCase{"ThirdVertexBetween", 10, 40, 20, 9, 38}),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

struct Corners {
    const char* name;
    std::int16_t x1, y1, x2, y2, x3, y3;
    bool drawn;
};

class RejectTest : public FillTest, public ::testing::WithParamInterface<Corners> {};

TEST_P(RejectTest, DrawsOrNot)
{
    const Corners& c = GetParam();
    Shaded(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    bool any = false;
    for (std::uint8_t b : page_->bytes) any = any || b != Untouched;
    EXPECT_EQ(any, c.drawn);
    EXPECT_EQ(TriangleOffPage(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3), !c.drawn);
}

// A triangle said to be off the page leaves the page as it was, through
// either filler, for corners anywhere and near the page's edges.
TEST_F(FillTest, ATriangleOffThePageDrawsNothing)
{
    std::mt19937 random(29);
    std::uniform_int_distribution<int> wide(-32768, 32767), near(-3, 3), pick(0, 3);
    const int edges[] = {0, 199, 319, 0};
    int off = 0;
    for (int k = 0; k < 20000; ++k) {
        std::int16_t v[12];
        for (int i = 0; i < 12; ++i) {
            int value = wide(random);
            // Corners near a column or row where the page starts or ends.
            if (k % 2 == 0 && i < 6) value = edges[pick(random)] + near(random);
            v[i] = static_cast<std::int16_t>(value);
        }
        if (!TriangleOffPage(v[0], v[1], v[2], v[3], v[4], v[5])) continue;
        ++off;
        DrawTriangleTextured(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], texture_.get(),
                             page_.get());
        DrawTriangleShaded(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], nullptr,
                           page_.get());
    }
    for (std::uint32_t offset = 0; offset < PageBytes; ++offset) ASSERT_EQ(page_->bytes[offset], Untouched) << offset;
    EXPECT_GT(off, 1000);
}

INSTANTIATE_TEST_SUITE_P(Triangles, RejectTest,
                         ::testing::Values(Corners{"AllRightOfColumn318", 319, 10, 30000, 20, 400, 180, false},
                                           Corners{"OneAtColumn318", 318, 10, 30000, 20, 400, 180, true},
                                           Corners{"AllLeftOfTheEdge", -1, 10, -30000, 20, -400, 180, false},
                                           Corners{"OneOnThePage", 10, 10, -30000, 20, -400, 180, true},
                                           Corners{"TopAtRow199", 10, 199, 300, 199, 20, 30000, false},
                                           Corners{"TopAtRow198", 10, 198, 300, 198, 20, 30000, true},
                                           Corners{"AllAboveThePage", 10, -1, 300, -200, 100, -1, false},
                                           Corners{"BottomAtRow0", 10, 0, 300, -200, 100, 0, true}),
                         [](const ::testing::TestParamInfo<Corners>& info) { return info.param.name; });

TEST_F(FillTest, TriangleReachingBelowThePageIsCutAtRow199)
{
    Shaded(10, 190, 60, 190, 10, 250);
    EXPECT_NE(At(9, 199), Untouched);
    for (std::uint32_t offset = 64000; offset < 65536; ++offset) ASSERT_EQ(page_->bytes[offset], Untouched) << offset;
}

// Two triangles over the whole page fill columns 0 .. 318 of every row.
TEST_F(FillTest, Column319IsNeverDrawn)
{
    Shaded(-100, -100, 1000, -100, -100, 1000);
    Shaded(1000, -100, 1000, 1000, -100, 1000);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 319; ++x) ASSERT_NE(At(x, y), Untouched) << x << ", " << y;
        ASSERT_EQ(At(319, y), Untouched) << y;
    }
}

// The rows above the page are stepped through: what shows is what the same
// triangle shows twenty rows lower.
TEST_F(FillTest, RowsAboveThePageAreSteppedOver)
{
    Page lower;
    lower.bytes.fill(Untouched);
    DrawTriangleTextured(5, -10, 250, 30, 40, 80, 3, 200, 250, 7, 100, 90, texture_.get(), page_.get());
    DrawTriangleTextured(5, 10, 250, 50, 40, 100, 3, 200, 250, 7, 100, 90, texture_.get(), &lower);
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(At(x, y), lower.bytes[320 * (y + 20) + x]) << x << ", " << y;
    }
}

// Whatever the coordinates, nothing lands in column 319 or beyond offset
// 63998, and every texel read is inside the texture page.
TEST_F(FillTest, WildCoordinatesStayInsideThePage)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> wide(-32768, 32767);
    std::uniform_int_distribution<int> near(-400, 700);
    for (int k = 0; k < 3000; ++k) {
        auto& pick = k % 3 == 0 ? wide : near;
        std::int16_t v[12];
        for (std::int16_t& value : v) value = static_cast<std::int16_t>(pick(random));
        if (k % 2 == 0) {
            DrawTriangleTextured(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                 texture_.get(), page_.get());
        } else {
            DrawTriangleShaded(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], nullptr,
                               page_.get());
        }
    }
    for (int y = 0; y < 200; ++y) ASSERT_EQ(At(319, y), Untouched) << y;
    for (std::uint32_t offset = 63999; offset < 65536; ++offset) ASSERT_EQ(page_->bytes[offset], Untouched) << offset;
    int drawn = 0;
    for (std::uint32_t offset = 0; offset < 63999; ++offset) drawn += page_->bytes[offset] != Untouched;
    EXPECT_GT(drawn, 30000);
}

// A page that is its own texture: on row 1, u one texel a pixel from 64
// and v = 1 make each pixel copy its left neighbour, which the run has
// just written, so the first pixel's texel runs along the whole row.
TEST_F(FillTest, APageDrawnFromItselfCopiesWhatTheRunHasJustWritten)
{
    for (std::uint32_t offset = 0; offset < PageBytes; ++offset)
        page_->bytes[offset] = static_cast<std::uint8_t>(offset % 251);
    const std::uint8_t first = At(0, 1);
    DrawTriangleTextured(2, 1, 30, 1, 2, 29, 64, 1, 92, 1, 64, 29, page_.get(), page_.get());
    for (int c = 1; c <= 26; ++c) EXPECT_EQ(At(c, 1), first) << c;
}

TEST_F(FillTest, WrappersLeaveTheirArgumentsInTheParameterBlock)
{
    DrawTriangleTextured(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, texture_.get(), page_.get());
    const TriangleParamBlock& p = TriangleParams;
    const std::vector<std::int16_t> vertices = {p.X1, p.Y1, p.U1, p.V1, p.X2, p.Y2, p.U2, p.V2, p.X3, p.Y3, p.U3, p.V3};
    EXPECT_EQ(vertices, (std::vector<std::int16_t>{1, 2, 7, 8, 3, 4, 9, 10, 5, 6, 11, 12}));
    EXPECT_EQ(p.Texture, texture_.get());
    EXPECT_EQ(p.Destination, page_.get());

    Shaded(-1, -2, -3, -4, -5, -6, 100, 101, 102);
    EXPECT_EQ(TriangleParams.X3, -5);
    EXPECT_EQ(TriangleParams.V2, 101);
    EXPECT_EQ(TriangleParams.Texture, nullptr);
}

// The fillers read the block that the renderer fills: the same triangle as
// through the wrappers.
TEST_F(FillTest, FillersDrawWhatTheBlockHolds)
{
    Page viaWrapper;
    viaWrapper.bytes.fill(Untouched);
    DrawTriangleTextured(30, 20, 200, 60, 90, 150, 0, 0, 255, 40, 60, 255, texture_.get(), &viaWrapper);
    TriangleParams = {30, 20, 0, 0, 200, 60, 255, 40, 90, 150, 60, 255, texture_.get(), page_.get()};
    FillTexturedTriangle();
    EXPECT_EQ(page_->bytes, viaWrapper.bytes);

    viaWrapper.bytes.fill(Untouched);
    page_->bytes.fill(Untouched);
    DrawTriangleShaded(30, 20, 200, 60, 90, 150, 0, 10, 0, 50, 0, 90, nullptr, &viaWrapper);
    TriangleParams = {30, 20, 0, 10, 200, 60, 0, 50, 90, 150, 0, 90, nullptr, page_.get()};
    FillShadedTriangle();
    EXPECT_EQ(page_->bytes, viaWrapper.bytes);
    EXPECT_NE(At(100, 70), Untouched);
}

// The fill of both kinds against the textured fill and then the shaded
// one, on noise pages: small, large, clipped and wild triangles, and the
// block left behind.
TEST(BothKindsFillTest, GivesThePagesAndBlockOfTheTwoFillsOneAfterTheOther)
{
    std::mt19937 random(11);
    const auto noise = [&random] {
        auto page = std::make_unique<Page>();
        for (auto& b : page->bytes) b = static_cast<std::uint8_t>(random());
        return page;
    };
    const auto texture = noise();
    auto tube = noise(), fog = noise();
    auto tubeAlone = std::make_unique<Page>(*tube), fogAlone = std::make_unique<Page>(*fog);
    std::uniform_int_distribution<int> wide(-32768, 32767), near(-400, 700), small(0, 40), onPage(0, 320);
    for (int k = 0; k < 4000; ++k) {
        std::int16_t v[15];
        for (int i = 0; i < 15; ++i) {
            const bool place = i < 6;
            int value = wide(random);
            if (k % 4 == 1) value = near(random);
            if (k % 4 == 2 && place) value = onPage(random);
            if (k % 4 == 3 && place) value = (i % 2 == 0 ? 150 : 90) + small(random);
            v[i] = static_cast<std::int16_t>(value);
        }
        DrawTriangleTextured(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], texture.get(),
                             tubeAlone.get());
        DrawTriangleShaded(v[0], v[1], v[2], v[3], v[4], v[5], 0, v[12], 0, v[13], 0, v[14], texture.get(),
                           fogAlone.get());
        const TriangleParamBlock alone = TriangleParams;
        DrawTriangleTexturedAndShaded(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                                      v[13], v[14], texture.get(), tube.get(), fog.get());
        ASSERT_EQ(tube->bytes, tubeAlone->bytes) << k;
        ASSERT_EQ(fog->bytes, fogAlone->bytes) << k;
        // The same block, but for the page the shades went to.
        TriangleParamBlock expected = alone;
        expected.Destination = fog.get();
        ASSERT_EQ(std::memcmp(&TriangleParams, &expected, sizeof expected), 0) << k;
    }
}

// Where the shades' page is the texture, the shades come after every
// texel is read, as with the two fills.
TEST(BothKindsFillTest, AShadedPageThatIsTheTextureIsShadedAfterTheTexelsAreRead)
{
    auto texture = std::make_unique<Page>(), tube = std::make_unique<Page>();
    for (std::uint32_t i = 0; i < PageBytes; ++i) texture->bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    auto textureAlone = std::make_unique<Page>(*texture), tubeAlone = std::make_unique<Page>(*tube);
    DrawTriangleTextured(10, 5, 200, 40, 60, 150, 0, 0, 255, 0, 0, 255, textureAlone.get(), tubeAlone.get());
    DrawTriangleShaded(10, 5, 200, 40, 60, 150, 0, 3, 0, 90, 0, 40, textureAlone.get(), textureAlone.get());
    DrawTriangleTexturedAndShaded(10, 5, 200, 40, 60, 150, 0, 0, 255, 0, 0, 255, 3, 90, 40, texture.get(), tube.get(),
                                  texture.get());
    EXPECT_EQ(tube->bytes, tubeAlone->bytes);
    EXPECT_EQ(texture->bytes, textureAlone->bytes);
}

// A texture whose texel is its own row (or column) byte turns the textured
// fill into the shaded fill of the v (or u) coordinates, whose colours step
// one scalar a row: the texels' lanes, stepped row by row, moved on where a
// run is cut at the page's left edge and made afresh where the edges have
// crossed, must land on the same bytes. Random triangles, wild, near and on
// the page, many cut at the left edge.
class TexelsAsShadesTest : public ::testing::TestWithParam<bool> {};

TEST_P(TexelsAsShadesTest, TheTexturedFillGivesTheShadedFillOfItsCoordinate)
{
    const bool byRow = GetParam();
    auto texture = std::make_unique<Page>();
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) texture->bytes[256 * v + u] = static_cast<std::uint8_t>(byRow ? v : u);
    }
    auto textured = std::make_unique<Page>(), shaded = std::make_unique<Page>();
    std::mt19937 random(byRow ? 13 : 17);
    std::uniform_int_distribution<int> wide(-32768, 32767), near(-400, 700), onPage(0, 320), leftEdge(-60, 40);
    for (int k = 0; k < 3000; ++k) {
        textured->bytes.fill(Untouched);
        shaded->bytes.fill(Untouched);
        std::int16_t v[12];
        for (int i = 0; i < 12; ++i) {
            const bool place = i % 4 < 2, column = i % 4 == 0;
            int value = wide(random);
            if (k % 4 == 1) value = near(random);
            if (k % 4 == 2 && place) value = onPage(random);
            if (k % 4 == 3 && place) value = column ? leftEdge(random) : onPage(random) % 200;
            v[i] = static_cast<std::int16_t>(value);
        }
        // Corners (x, y, u, v) in v[0 .. 3], v[4 .. 7], v[8 .. 11].
        DrawTriangleTextured(v[0], v[1], v[4], v[5], v[8], v[9], v[2], v[3], v[6], v[7], v[10], v[11], texture.get(),
                             textured.get());
        const int c = byRow ? 3 : 2;
        DrawTriangleShaded(v[0], v[1], v[4], v[5], v[8], v[9], 0, v[c], 0, v[c + 4], 0, v[c + 8], nullptr,
                           shaded.get());
        ASSERT_EQ(textured->bytes, shaded->bytes) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(RowsAndColumns, TexelsAsShadesTest, ::testing::Bool());

// The rows' AVX-512 form against their SSE2 form: every kind of fill of
// random triangles (tiny, page-sized, cut at the page's edges, wild) over
// noise, all-0xFF and zero textures into noise pages, the same bytes in
// every page.
class RowsFormsTest : public ::testing::TestWithParam<int> {};

TEST_P(RowsFormsTest, TheAvx512RowsGiveTheBytesOfTheSse2Rows)
{
    if (!CanUseAvx512Vbmi()) GTEST_SKIP() << "no AVX-512 VBMI here";
    std::mt19937 random(static_cast<std::uint32_t>(23 + GetParam()));
    auto texture = std::make_unique<Page>();
    for (auto& b : texture->bytes) {
        b = GetParam() == 0   ? static_cast<std::uint8_t>(random())
            : GetParam() == 1 ? std::uint8_t{0xFF}
                              : std::uint8_t{0};
    }
    const auto noise = [&random] {
        auto page = std::make_unique<Page>();
        for (auto& b : page->bytes) b = static_cast<std::uint8_t>(random());
        return page;
    };
    std::unique_ptr<Page> pages[2][2] = {{noise(), noise()}, {}};
    pages[1][0] = std::make_unique<Page>(*pages[0][0]);
    pages[1][1] = std::make_unique<Page>(*pages[0][1]);
    std::uniform_int_distribution<int> wide(-32768, 32767), near(-400, 700), small(0, 40), onPage(0, 320),
        edge(-24, 24);
    for (int k = 0; k < 3000; ++k) {
        std::int16_t v[15];
        for (int i = 0; i < 15; ++i) {
            const bool place = i < 6, column = i % 2 == 0;
            int value = wide(random);
            if (k % 5 == 1) value = near(random);
            if (k % 5 == 2 && place) value = onPage(random);
            if (k % 5 == 3 && place) value = (column ? 150 : 90) + small(random);
            // Corners about the page's edges: left, right, top and bottom.
            if (k % 5 == 4 && place) value = (column ? (k % 2 == 0 ? 0 : 319) : (k % 3 == 0 ? 0 : 199)) + edge(random);
            v[i] = static_cast<std::int16_t>(value);
        }
        for (int form = 0; form < 2; ++form) {
            AllowAvx512Vbmi(form == 0);
            Page* const tube = pages[form][0].get();
            Page* const fog = pages[form][1].get();
            if (k % 3 == 0) {
                DrawTriangleTextured(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                     texture.get(), tube);
            } else if (k % 3 == 1) {
                DrawTriangleShaded(v[0], v[1], v[2], v[3], v[4], v[5], 0, v[12], 0, v[13], 0, v[14], nullptr, fog);
            } else {
                DrawTriangleTexturedAndShaded(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                              v[12], v[13], v[14], texture.get(), tube, fog);
            }
        }
        AllowAvx512Vbmi(true);
        ASSERT_EQ(pages[0][0]->bytes, pages[1][0]->bytes) << k;
        ASSERT_EQ(pages[0][1]->bytes, pages[1][1]->bytes) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(NoiseFullAndZeroTextures, RowsFormsTest, ::testing::Values(0, 1, 2));

}  // namespace
