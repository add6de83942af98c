// The spot and the radial profiles: values at known distances, the rounding
// to even, the 8-bit base, the last write on the centre lines, and the
// noise drawn once per value in loop order.
#include "engine/radial_textures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/system.h"

namespace {

std::uint16_t At(int row, int column)
{
    return static_cast<std::uint16_t>(256 * row + column);
}

// Every byte equals its mirror images about the centre lines.
bool MirroredAboutTheCentre(const Page& page)
{
    for (int row = 0; row < 256; ++row) {
        for (int column = 0; column < 256; ++column) {
            const std::uint8_t b = page[At(row, column)];
            if (page[At(255 - row, column)] != b || page[At(row, 255 - column)] != b) return false;
        }
    }
    return true;
}

class RadialTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.bytes.fill(0xEE);
        Randomize(3);
    }
    Page page;
};

TEST_F(RadialTextureTest, SpotIsBrightestInTheMiddleAndOneFromRadius127Out)
{
    MakeSpotTexture(page, 0, 0);
    EXPECT_EQ(page[At(127, 127)], 127);
    EXPECT_EQ(page[0], 1);  // distance 179.6
    EXPECT_EQ(page[At(255, 255)], 1);
    // 3-4-5 triangles scaled: distance 40 and 100 from (127, 127).
    EXPECT_EQ(page[At(103, 95)], 88);
    EXPECT_EQ(page[At(67, 47)], 28);
    EXPECT_EQ(page[At(152, 160)], 88);  // the same distance in the lower right
    // At distance 127 the spot is 128 - 127; beyond it 0 is raised to 1.
    EXPECT_EQ(page[At(127 - 127, 127)], 1);
    EXPECT_EQ(page[At(127, 0)], 1);
    EXPECT_TRUE(MirroredAboutTheCentre(page));
    const auto [low, high] = std::minmax_element(page.data(), page.data() + PageBytes);
    EXPECT_EQ(*low, 1);
    EXPECT_EQ(*high, 127);
}

TEST_F(RadialTextureTest, SpotBaseWrapsAndAZeroResultBecomesOne)
{
    MakeSpotTexture(page, 200, 0);
    EXPECT_EQ(page[At(127, 127)], 71);  // byte (127 + 200)
    EXPECT_EQ(page[0], 200);
    MakeSpotTexture(page, 129, 0);
    EXPECT_EQ(page[At(127, 127)], 1);  // byte (127 + 129) = 0
    EXPECT_EQ(page[0], 129);
}

struct ProfileCase {
    const char* name;
    std::uint8_t kind;
    int row, column;
    std::uint8_t value;
};

class RadialProfileTest : public RadialTextureTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(RadialProfileTest, ValueAtDistance)
{
    MakeRadialTexture(page, 0, 0, GetParam().kind);
    EXPECT_EQ(page[At(GetParam().row, GetParam().column)], GetParam().value);
    EXPECT_TRUE(MirroredAboutTheCentre(page));
}

// Rows and columns 127 and 128 hold the values of row and column 128, at
// distance 1 (or sqrt 2 in the middle) from (127, 127).
const ProfileCase ProfileCases[] = {
    {"HalfDistanceAtCentre", 0, 127, 127, 62},  // 63 - Round(0.707)
    {"HalfDistanceFiveRoundsDown", 0, 124, 123, 61},  // 2.5 -> 2
    {"HalfDistanceFifteenRoundsUp", 0, 115, 118, 55},  // 7.5 -> 8
    {"HalfDistanceThirteenRoundsDown", 0, 115, 122, 57},  // 6.5 -> 6
    {"HalfDistanceCornerIsZero", 0, 0, 0, 0},
    {"SineAtCentreLinesLastWriteWins", 1, 127, 127, 125},  // sqrt 2, not 0
    {"SineAtRadius128IsZero", 1, 127, 255, 0},  // row 128: sqrt(1 + 128^2)
    {"SineRisesInTheCorners", 1, 0, 0, 25},
    {"SineAtRadius100", 1, 67, 47, 7},  // 127 - Round(119.57)
    {"StepsAtCentre", 2, 127, 127, 15},
    {"StepsAtRadius20", 2, 115, 111, 10},  // 15 - 20 div 4
    {"StepsAtRadius40", 2, 103, 95, 7},
    {"StepsAtRadius100", 2, 67, 47, 3},
    {"StepsCornerHeldTo127", 2, 0, 0, 0},
    {"WideStepsAtRadius20", 3, 115, 111, 10},
    {"WideStepsAtRadius40", 3, 103, 95, 7},
    {"WideStepsAtRadius100", 3, 67, 47, 3},
};
INSTANTIATE_TEST_SUITE_P(Kinds, RadialProfileTest, ::testing::ValuesIn(ProfileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadialTextureTest, ProfileBaseWrapsAndZeroStaysZero)
{
    MakeRadialTexture(page, 131, 0, 1);
    EXPECT_EQ(page[At(127, 127)], 0);  // byte (125 + 131), not raised to 1
    EXPECT_EQ(page[At(127, 255)], 131);
}

// The noise is Random(noise) drawn once per (i, j), i outside, j inside,
// added before the hold at 127. Rows 129 .. 255 and columns 0 .. 126 are
// written once, from (i, j = 255 - row) with i = column.
TEST_F(RadialTextureTest, NoiseIsDrawnPerValueInLoopOrderAndHeldAt127)
{
    struct Generator {
        const char* name;
        void (*make)(Page&, std::uint8_t noise);
    };
    const Generator generators[] = {
        {"spot", [](Page& p, std::uint8_t n) { MakeSpotTexture(p, 0, n); }},
        {"sine", [](Page& p, std::uint8_t n) { MakeRadialTexture(p, 0, n, 1); }},
    };
    for (const Generator& g : generators) {
        Page clean;
        g.make(clean, 0);
        Randomize(11);
        g.make(page, 40);
        Randomize(11);
        int held = 0, checked = 0;
        for (int i = 0; i <= 128; ++i) {
            for (int j = 0; j <= 128; ++j) {
                const std::uint32_t r = Random(40);
                const std::uint8_t v = clean[At(255 - j, i)];
                // A clean spot of 1 may stand for 0 or 1 before the raise.
                if (i > 126 || j > 126 || v < 2) continue;
                ++checked;
                held += v + r > 127;
                ASSERT_EQ(page[At(255 - j, i)], std::min<std::uint32_t>(v + r, 127))
                    << g.name << " i " << i << " j " << j;
            }
        }
        EXPECT_GT(checked, 10000) << g.name;
        EXPECT_GT(held, 0) << g.name;
    }
}

}  // namespace
