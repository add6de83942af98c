// The scene renderer: which primitive each render type draws, from which
// scene values, into which page, in painter's order; and the line and the
// additive sprite that types 1 and 9 use.
#include "engine/scene_render.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "engine/scene_objects.h"
#include "engine/triangle_fill.h"
#include "scene_test_support.h"

namespace {

constexpr std::uint8_t Untouched = 0xEE;

using Pixel = std::pair<int, int>;  // column, row

std::set<Pixel> Written(const Page& page)
{
    std::set<Pixel> pixels;
    for (int o = 0; o < static_cast<int>(PictureBytes); ++o) {
        if (page.bytes[static_cast<std::size_t>(o)] != Untouched) pixels.insert({o % 320, o / 320});
    }
    return pixels;
}

// ---- Lines ----

struct LineCase {
    const char* name;
    std::int16_t x1, y1, x2, y2;
    std::set<Pixel> pixels;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, SetsExactlyThesePixels)
{
    const LineCase& c = GetParam();
    auto page = std::make_unique<Page>();
    page->bytes.fill(Untouched);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 42, *page);
    EXPECT_EQ(Written(*page), c.pixels);
    for (const Pixel& p : c.pixels) EXPECT_EQ(page->bytes[static_cast<std::size_t>(320 * p.second + p.first)], 42);
    for (std::size_t o = PictureBytes; o < PageBytes; ++o) ASSERT_EQ(page->bytes[o], Untouched) << o;
}

INSTANTIATE_TEST_SUITE_P(
    DrawLine, LineTest,
    ::testing::Values(LineCase{"OnePoint", 7, 9, 7, 9, {{7, 9}}},
                      LineCase{"Shallow", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
                      LineCase{"Steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
                      // The error starts at half the long side from the first end, so the
                      // two directions step down at different columns.
                      LineCase{"FourAcrossForward", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
                      LineCase{"FourAcrossBackward", 4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
                      // Equal sides take the diagonal every step.
                      LineCase{"Diagonal", 5, 5, 2, 8, {{5, 5}, {4, 6}, {3, 7}, {2, 8}}},
                      LineCase{"ClippedLeftAndTop", -2, -1, 1, -1 + 3, {{0, 1}, {1, 2}}},
                      LineCase{"ClippedRightAndBottom", 318, 198, 321, 201, {{318, 198}, {319, 199}}},
                      LineCase{"EntirelyOffThePicture", 320, 0, 330, 10, {}},
                      // Ends far apart in 16 bits still give the true line across the row.
                      LineCase{"FarEnds", -30000, 100, 30000, 100,
                               [] {
                                   std::set<Pixel> row;
                                   for (int x = 0; x < 320; ++x) row.insert({x, 100});
                                   return row;
                               }()}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// ---- Sprites ----

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConsoleMirror(ConsoleMirror::Stream, 2);
        InitEngine();
        page_->bytes.fill(Untouched);
        // Texel (u, v) = (u + 3 v) mod 60: small enough to add without the cap
        // to a page of 0, and different in every row and column used here.
        for (int v = 0; v < 256; ++v) {
            for (int u = 0; u < 256; ++u) texture_->bytes[256 * v + u] = static_cast<std::uint8_t>((u + 3 * v) % 60);
        }
    }
    std::uint8_t At(int column, int row) const { return page_->bytes[static_cast<std::size_t>(320 * row + column)]; }
    std::uint8_t Texel(int u, int v) const { return texture_->bytes[static_cast<std::size_t>(256 * v + u)]; }

    std::unique_ptr<Page> page_ = std::make_unique<Page>();
    std::unique_ptr<Page> texture_ = std::make_unique<Page>();
};

TEST_F(SpriteTest, RefusedPlacesAndSizesDrawNothing)
{
    struct Case {
        std::int16_t x, y, size;
    };
    for (const Case c : {Case{4, 50, 5}, Case{50, 4, 5}, Case{320, 50, 5}, Case{50, 200, 5}, Case{50, 50, 0},
                         Case{300, 300, 256}, Case{50, 50, -1}, Case{-5, -5, -5}}) {
        DrawSprite(c.x, c.y, c.size, *page_, *texture_);
        EXPECT_TRUE(Written(*page_).empty()) << c.x << " " << c.y << " " << c.size;
    }
}

TEST_F(SpriteTest, ShowsTheWholeTextureOnASquareOfSizePlusOne)
{
    page_->bytes.fill(0);
    // Size 3: step 1365, so rows and columns 0, 85, 170 and 255 of the
    // texture; the square's corner is where x and y are.
    DrawSprite(10, 20, 3, *page_, *texture_);
    const int picked[] = {0, 85, 170, 255};
    for (int i = 0; i <= 3; ++i) {
        for (int j = 0; j <= 3; ++j) EXPECT_EQ(At(10 + j, 20 + i), Texel(picked[j], picked[i])) << i << " " << j;
    }
    for (int k = -1; k <= 4; ++k) {
        EXPECT_EQ(At(9, 20 + k), 0);
        EXPECT_EQ(At(14, 20 + k), 0);
        EXPECT_EQ(At(10 + k, 19), 0);
        EXPECT_EQ(At(10 + k, 24), 0);
    }
}

TEST_F(SpriteTest, TextureCoordinatesWrapAt256)
{
    page_->bytes.fill(0);
    // Size 16: step 256, row i reads texture row 16 i, and row 16 reads
    // 256, which wraps to row 0; size 1 (step 4096) reads texel (0, 0) four
    // times.
    DrawSprite(40, 40, 16, *page_, *texture_);
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 16; ++j) ASSERT_EQ(At(40 + j, 40 + i), Texel(16 * j % 256, 16 * i % 256)) << i << " " << j;
    }
    texture_->bytes[0] = 9;
    DrawSprite(100, 100, 1, *page_, *texture_);
    for (int k : {0, 1}) {
        EXPECT_EQ(At(100 + k, 100), 9);
        EXPECT_EQ(At(100 + k, 101), 9);
    }
    EXPECT_EQ(At(102, 100), 0);
    EXPECT_EQ(At(100, 102), 0);
}

TEST_F(SpriteTest, AddsToThePageAndHoldsTheSumTo126)
{
    struct Case {
        std::uint8_t page, texel, result;
    };
    const Case cases[] = {{0, 0, 0},     {100, 26, 126}, {100, 27, 126},  {126, 0, 126},
                          {127, 0, 126}, {200, 0, 126},  {255, 255, 126}, {60, 59, 119}};
    for (const Case& c : cases) {
        page_->bytes.fill(c.page);
        texture_->bytes.fill(c.texel);
        DrawSprite(30, 30, 2, *page_, *texture_);
        EXPECT_EQ(At(31, 31), c.result) << int(c.page) << " + " << int(c.texel);
        EXPECT_EQ(At(33, 31), c.page);
    }
}

TEST_F(SpriteTest, ClippedAtTheRightAndTheBottom)
{
    page_->bytes.fill(0);
    texture_->bytes.fill(5);
    DrawSprite(300, 190, 30, *page_, *texture_);
    std::set<Pixel> expected;
    for (int row = 190; row <= 199; ++row) {
        for (int column = 300; column <= 319; ++column) expected.insert({column, row});
    }
    std::set<Pixel> drawn;
    for (int o = 0; o < static_cast<int>(PageBytes); ++o) {
        if (page_->bytes[static_cast<std::size_t>(o)] != 0) drawn.insert({o % 320, o / 320});
    }
    EXPECT_EQ(drawn, expected);
}

// ---- The renderer ----

// An installed engine whose scene the tests write directly: points with
// screen place, depth and texture coordinates, faces, order and slots.
class RenderTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ResetPages();
    }
    void ResetPages()
    {
        page_->bytes.fill(Untouched);
        other_->bytes.fill(Untouched);
        for (int o = 0; o < static_cast<int>(PageBytes); ++o) {
            texture_.bytes[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(o % 97);
            otherTexture_->bytes[static_cast<std::size_t>(o)] = static_cast<std::uint8_t>(100 + o % 13);
        }
    }
    static void Point(std::uint16_t i, std::int16_t x, std::int16_t y, std::int16_t depth, std::uint8_t u = 0,
                      std::uint8_t v = 0)
    {
        ScreenX[i] = x;
        ScreenY[i] = y;
        PointDepth[i] = depth;
        TexU[i] = u;
        TexV[i] = v;
    }
    static void Face(std::uint16_t n, std::uint16_t a, std::uint16_t b, std::uint16_t c)
    {
        FaceA[n] = a;
        FaceB[n] = b;
        FaceC[n] = c;
        FaceOrder[n] = n;
    }
    static void Slot(int k, std::uint16_t faceEnd, std::uint8_t type, Page* texture, Page* destination,
                     std::uint8_t colour = 0)
    {
        ObjectSlot[k] = {faceEnd, texture, destination, type, colour};
        ObjectCount = static_cast<std::uint16_t>(k);
        FaceTotal = faceEnd;
    }

    std::unique_ptr<Page> page_ = std::make_unique<Page>();
    std::unique_ptr<Page> other_ = std::make_unique<Page>();
    std::unique_ptr<Page> otherTexture_ = std::make_unique<Page>();
    std::unique_ptr<Page> expected_ = std::make_unique<Page>();
};

TEST_F(RenderTest, EmptySceneDrawsNothing)
{
    // Left over from an earlier frame: a face and its slot.
    Point(0, 10, 10, -10);
    Point(1, 60, 10, -10);
    Point(2, 10, 60, -10);
    Face(0, 0, 1, 2);
    Slot(1, 1, 4, &texture_, page_.get());
    ClearScene();
    RenderScene();
    EXPECT_TRUE(Written(*page_).empty());
}

TEST_F(RenderTest, TypesWithoutAPrimitiveDrawNothing)
{
    Point(0, 10, 10, -10);
    Point(1, 60, 10, -10);
    Point(2, 10, 60, -10);
    Face(0, 0, 1, 2);
    for (int type : {0, 2, 5, 8, 10, 16, 18, 255}) {
        Slot(1, 1, static_cast<std::uint8_t>(type), &texture_, page_.get(), 50);
        RenderScene();
        EXPECT_TRUE(Written(*page_).empty()) << type;
    }
}

TEST_F(RenderTest, TypeOneDrawsThreeLinesInTheObjectsColour)
{
    // Each line is drawn from a specific end: c to b, not b to c, gives
    // different pixels for this triangle.
    Point(0, 20, 36, -10);
    Point(1, 24, 31, -10);
    Point(2, 20, 30, -10);
    Face(0, 0, 1, 2);
    Slot(1, 1, 1, &texture_, page_.get(), 77);
    RenderScene();

    expected_->bytes.fill(Untouched);
    DrawLine(20, 36, 24, 31, 77, *expected_);
    DrawLine(20, 30, 24, 31, 77, *expected_);
    DrawLine(20, 36, 20, 30, 77, *expected_);
    EXPECT_EQ(page_->bytes, expected_->bytes);
    EXPECT_EQ(Written(*page_).count({22, 31}), 1u);

    auto reversed = std::make_unique<Page>();
    reversed->bytes.fill(Untouched);
    DrawLine(20, 36, 24, 31, 77, *reversed);
    DrawLine(24, 31, 20, 30, 77, *reversed);
    DrawLine(20, 36, 20, 30, 77, *reversed);
    EXPECT_NE(Written(*reversed), Written(*expected_));
}

TEST_F(RenderTest, TypeNineDrawsASpriteAtCornerASizedByItsDepth)
{
    struct Case {
        std::int16_t depth;
        int side;  // of the square drawn; 0: nothing
    };
    // 10560 / 1000 = 10.56, truncated to 10: an 11-pixel square.
    for (const Case c : {Case{-1000, 11}, Case{-100, 106}, Case{-66, 161}, Case{-41, 0}, Case{-3, 0}, Case{-10561, 0},
                         Case{-32768, 0}}) {
        ResetPages();
        texture_.bytes.fill(1);
        page_->bytes.fill(0);
        Point(0, 170, 180, c.depth);
        Point(1, 5, 5, -5000);  // b and c are not used
        Point(2, 6, 6, -5000);
        Face(0, 0, 1, 2);
        Slot(1, 1, 9, &texture_, page_.get());
        RenderScene();
        std::set<Pixel> expected;
        for (int row = 180; row < 180 + c.side && row < 200; ++row) {
            for (int column = 170; column < 170 + c.side && column < 320; ++column) expected.insert({column, row});
        }
        std::set<Pixel> drawn;
        for (int o = 0; o < static_cast<int>(PictureBytes); ++o) {
            if (page_->bytes[static_cast<std::size_t>(o)] == 1) drawn.insert({o % 320, o / 320});
        }
        EXPECT_EQ(drawn, expected) << c.depth;
    }
}

TEST_F(RenderTest, TypesThreeAndFourDrawTheTexturedTriangleOfTheCornersCoordinates)
{
    for (int type : {3, 4}) {
        ResetPages();
        Point(4, 30, 20, -10, 5, 200);
        Point(5, 150, 60, -10, 90, 10);
        Point(6, 50, 150, -10, 250, 128);
        Face(0, 4, 5, 6);
        Slot(1, 1, static_cast<std::uint8_t>(type), otherTexture_.get(), page_.get());
        RenderScene();
        const TriangleParamBlock set = TriangleParams;
        EXPECT_EQ(set.Texture, otherTexture_.get());
        EXPECT_EQ(set.Destination, page_.get());

        expected_->bytes.fill(Untouched);
        DrawTriangleTextured(30, 20, 150, 60, 50, 150, 5, 200, 90, 10, 250, 128, otherTexture_.get(), expected_.get());
        EXPECT_EQ(page_->bytes, expected_->bytes) << type;
        EXPECT_GT(Written(*page_).size(), 1000u);
    }
}

TEST_F(RenderTest, TypeSeventeenShadesByTheCornersDepthsTruncated)
{
    ShadeDivisor = 4;
    ShadeOffset = 100;
    // -42 / 4 = -10.5 truncates to -10 (a floor would give -11).
    Point(0, 30, 20, -42, 1, 2);
    Point(1, 150, 60, -81, 3, 4);
    Point(2, 50, 150, -123, 5, 6);
    Face(0, 0, 1, 2);
    Slot(1, 1, 17, &texture_, page_.get());
    RenderScene();
    EXPECT_EQ(TriangleParams.U1, 90);
    EXPECT_EQ(TriangleParams.V1, 90);
    EXPECT_EQ(TriangleParams.U2, 80);
    EXPECT_EQ(TriangleParams.V3, 70);

    expected_->bytes.fill(Untouched);
    DrawTriangleShaded(30, 20, 150, 60, 50, 150, 90, 90, 80, 80, 70, 70, nullptr, expected_.get());
    EXPECT_EQ(page_->bytes, expected_->bytes);

    // The default divisor of 0 draws nothing.
    page_->bytes.fill(Untouched);
    ShadeDivisor = 0;
    RenderScene();
    EXPECT_TRUE(Written(*page_).empty());
    ShadeOffset = 0;
}

TEST_F(RenderTest, InterleavedFacesOfTwoObjectsDrawWithTheirOwnSlot)
{
    // Object 1 (textured) holds faces 0 and 1, object 2 (lines in colour
    // 77) face 2. In depth order object 2's face lies between the two of
    // object 1: the second textured face covers part of its lines.
    Point(0, 10, 10, -10, 0, 0);
    Point(1, 200, 10, -10, 255, 0);
    Point(2, 10, 190, -10, 0, 255);
    Point(3, 40, 40, -10);
    Point(4, 120, 40, -10);
    Point(5, 40, 120, -10);
    Point(6, 30, 30, -10, 10, 10);
    Point(7, 90, 30, -10, 60, 10);
    Point(8, 30, 90, -10, 10, 60);
    Face(0, 0, 1, 2);
    Face(1, 6, 7, 8);
    Face(2, 3, 4, 5);
    FaceOrder[0] = 0;
    FaceOrder[1] = 2;
    FaceOrder[2] = 1;
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared);
        page_->bytes.fill(Untouched);
        other_->bytes.fill(Untouched);
        Page* lines = shared ? page_.get() : other_.get();
        Slot(1, 2, 4, otherTexture_.get(), page_.get());
        Slot(2, 3, 1, &texture_, lines, 77);
        RenderScene();

        expected_->bytes.fill(Untouched);
        auto expectedLines = std::make_unique<Page>();
        expectedLines->bytes.fill(Untouched);
        Page* linesInto = shared ? expected_.get() : expectedLines.get();
        DrawTriangleTextured(10, 10, 200, 10, 10, 190, 0, 0, 255, 0, 0, 255, otherTexture_.get(), expected_.get());
        DrawLine(40, 40, 120, 40, 77, *linesInto);
        DrawLine(40, 120, 120, 40, 77, *linesInto);
        DrawLine(40, 40, 40, 120, 77, *linesInto);
        DrawTriangleTextured(30, 30, 90, 30, 30, 90, 10, 10, 60, 10, 10, 60, otherTexture_.get(), expected_.get());
        EXPECT_EQ(page_->bytes, expected_->bytes);
        if (shared) {
            EXPECT_TRUE(Written(*other_).empty());
        } else {
            EXPECT_EQ(other_->bytes, expectedLines->bytes);
        }
        // A line pixel beside the second textured face shows; one under it
        // does not (the texture holds 100 .. 112 only).
        EXPECT_EQ(page_->bytes[320 * 40 + 100] == 77, shared);
        EXPECT_NE(page_->bytes[320 * 40 + 50], 77);
    }
}

}  // namespace
