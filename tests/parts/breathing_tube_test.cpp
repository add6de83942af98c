// The breathing tube: the frame's values from Ticks, the brightness and the
// text of each music row, the breathing of a point, the tube's points at
// chosen Ticks, the set-up, the texts written with the mask the voxel
// landscape left in PageB, a run without music (WaveTable untouched), and
// the texts and brightness following the rows of real music.
#include "parts/breathing_tube.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "driver/builtin_data.h"
#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gdm/test_modules.h"
#include "gfx/block_store.h"
#include "gfx/build_time_values.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "part_test_support.h"
#include "parts/run_data.h"
#include "parts/twisting_tube.h"
#include "parts/voxel_landscape.h"
#include "platform/display.h"
#include "platform/kit.h"
#include "platform/program_settings.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"
#include "tube_test_support.h"

namespace {

// The texts as the program must hold them, and the rows of each.
const std::string_view ExpectedTexts[RowTextCount] = {
    "cnf.ypwlk",
    "560417093",
    "cjgdpr838",
    "t51907346m",
    "n8420gs125o",
    "zxpx05uaz",
    std::string_view("\x29\x9A\x17\x36\x55\x5F\x1B\x14\x28\x80\x2F\x12", 12),
    "ZazA77",
    "DruK77",
    "TxVo32",
    "ZazA77",
};
const struct {
    int first, last;
} TextRows[RowTextCount] = {{0, 3},   {4, 9},   {10, 16}, {17, 22}, {23, 28}, {29, 35},
                            {36, 41}, {42, 47}, {48, 54}, {55, 60}, {61, 63}};

int EntryForRow(int row)
{
    for (int k = 0; k < RowTextCount; ++k) {
        if (row >= TextRows[k].first && row <= TextRows[k].last) return k;
    }
    return -1;
}

void StartHeadlessWithSines()
{
    StartHeadless();
    // A new platform has a new extended-memory pool.
    Table5 = Table6 = Table7 = 0;
    if (SinTable[512] != 1.0f) InitEngine();
}

// The text alone, added from (0, 180) onto a black picture.
std::unique_ptr<Page> TextAlone(std::string_view text, const Page& mask)
{
    auto page = FilledPage(0);
    DrawTextAdd(text, 0, 180, mask, *page, 46);
    return page;
}

// A mask whose every byte tells where it lies, 1 .. 100.
void FillByPosition(Page& page)
{
    for (std::uint32_t o = 0; o < PageBytes; ++o)
        page.bytes[o] = static_cast<std::uint8_t>(1 + (o * 7 + o / 320) % 100);
}

TEST(BreathValues, EachFromTicks)
{
    const struct {
        std::uint32_t t;
        std::uint16_t roll, tilt;
        std::int16_t slide;
        std::uint32_t step;
    } cases[] = {
        {0, 0, 3512, 0, 0},
        // 3512 cos(149 pi / 2024) = 3418.49.
        {149, 4768, 3418, 596, 0},
        // The slide wraps exactly when the step count grows.
        {150, 4800, 3417, 0, 1},
        {1234, 39488, 64350, 136, 8},
        // Half a tilt period: -3512.
        {2024, 64768, 62024, 296, 13},
        {4048, 64000, 3512, 592, 26},
        {100000, 54272, 64526, 400, 666},
        // 4 T wraps in 32 bits: 4 (2^30 + 1) is 4.
        {1073741825, 32, 62386, 4, 0},
        {4294967295, 65504, 64604, 492, 7158278},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BreathRoll(c.t), c.roll) << c.t;
        EXPECT_EQ(BreathTilt(c.t), c.tilt) << c.t;
        EXPECT_EQ(BreathSlide(c.t), c.slide) << c.t;
        EXPECT_EQ(BreathRingStep(c.t), c.step) << c.t;
    }
}

TEST(BreathValues, BrightnessFallsByTwoThirdsOfTheRow)
{
    const struct {
        std::uint8_t row;
        std::uint16_t scale;
    } cases[] = {{0, 63}, {1, 63}, {2, 62}, {3, 61}, {32, 42}, {62, 22}, {63, 21}};
    for (const auto& c : cases) EXPECT_EQ(BreathBrightness(c.row), c.scale) << int(c.row);
}

TEST(BreathValues, RowTextsByteForByteAndTheEntryOfEachRow)
{
    for (int k = 0; k < RowTextCount; ++k) {
        ASSERT_EQ(RowTexts[k].size(), ExpectedTexts[k].size()) << k;
        EXPECT_EQ(RowTexts[k], ExpectedTexts[k]) << k;
    }
    // Rows 16 and 48 divide to exactly 2.5 and 7.5 and take the even entry.
    for (int row = 0; row < 64; ++row) EXPECT_EQ(RowTextIndex(static_cast<std::uint8_t>(row)), EntryForRow(row)) << row;
}

TEST(BreathShape, BreatheSwingsBetweenOneAndTwoTimesTheBase)
{
    if (SinTable[512] != 1.0f) InitEngine();
    const struct {
        std::int16_t base;
        std::uint32_t phase;
        std::int16_t breathed;
    } cases[] = {
        {270, 0, 405},
        {270, 256, 540},
        {-270, 256, -540},
        {270, 768, 270},
        // One period is 1024; 2 phase wraps in 32 bits.
        {270, 1280, 540},
        {270, 2147483648u, 405},
        {270, 2147483904u, 540},
        // 382 (1.5 + sin(pi / 4) / 2) = 708.06.
        {382, 128, 708},
        // Halves go to the even neighbour.
        {1, 0, 2},
        {3, 0, 4},
        {-1, 0, -2},
        {-3, 0, -4},
        {0, 300, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Breathe(c.base, c.phase), c.breathed) << c.base << " at " << c.phase;
}

// Breathe in double gives the extended product's rounding for every base
// and every factor.
TEST(BreathShape, BreatheRoundsAsTheExtendedProductForEveryBaseAndPhase)
{
    for (std::uint32_t phase = 0; phase < BreathFactorCount; ++phase) {
        const long double factor = BreathFactors[phase];
        for (std::int32_t base = -32768; base <= 32767; ++base) {
            const auto expected = static_cast<std::int16_t>(Round(base * factor));
            ASSERT_EQ(Breathe(static_cast<std::int16_t>(base), phase), expected) << base << " at " << phase;
        }
    }
}

// Every point of every tick the effect can show (30.7 s in the show at 232
// ticks a second, and on to 35 s) projects as by the extended sums.
TEST(BreathShape, ProjectionInDoubleGivesTheExtendedSumsPointsAtEveryTick)
{
    if (SinTable[512] != 1.0f) InitEngine();
    std::int16_t circle[RingCircleEntries];
    std::int16_t sway[TubeRings];
    BuildRingCircle(circle);
    for (std::uint32_t t = 0; t < 8192; ++t) {
        BuildTubeSway(BreathRingStep(t), sway);
        const TubeMatrix matrix = MakeTubeMatrix(BreathRoll(t), BreathTilt(t), TwistTumble(t));
        for (std::uint32_t n = 0; n < TubeRings; ++n) {
            const auto z = static_cast<std::int16_t>((static_cast<int>(n) - 4) * 600 + BreathSlide(t));
            for (std::uint32_t m = 0; m < BreathSegments; ++m) {
                const auto x0 = static_cast<std::int16_t>(sway[n] + circle[16 * m % 256]);
                const std::int16_t y0 = circle[(16 * m + 64) % 256];
                const std::int16_t x = Breathe(x0, 4 * m + 15 * n + t);
                const std::int16_t y = Breathe(y0, 4 * m + 25 * n + t);
                ASSERT_TRUE(ProjectsAsExtended(x, y, z, matrix)) << "T " << t;
            }
        }
    }
}

class BreathingTubeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadlessWithSines();
        TakePagesAndRowOffsets();
        ASSERT_NO_FATAL_FAILURE(MakeTempDir("breathing-tube", directory));
    }
    static void TearDownTestSuite()
    {
        RemoveFont();
        rmdir(directory.c_str());
    }
    void SetUp() override
    {
        TempDir = ShortString(directory + "/");
        NoSound = true;
        ASSERT_NO_FATAL_FAILURE(ParkPage(Table7, *FilledPage(0)));
    }
    static void WriteFont()
    {
        const BuiltinFile& font = BuiltinFiles[2];
        WriteFile(directory + "/font2.pcx", font.bytes, font.size);
    }
    static void RemoveFont() { std::remove((directory + "/font2.pcx").c_str()); }
    // Display entries 128 .. 255 as the previous part might leave them.
    static void MarkUpperEntries()
    {
        for (int e = 128; e < 256; ++e)
            SetColour(static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e % 64), 5, 60);
    }

    static inline std::string directory;
};

TEST_F(BreathingTubeTest, SetUpClearsTheScreenPullsTheTextureRampsGreenAndLeavesPageBAlone)
{
    // The font file is there, but the set-up does not read it.
    WriteFont();
    FillByPosition(*PageB);
    const Page mask = *PageB;
    auto texture = std::make_unique<Page>();
    for (std::uint32_t o = 0; o < PageBytes; ++o) texture->bytes[o] = static_cast<std::uint8_t>(o * 13 + o / 256);
    ASSERT_NO_FATAL_FAILURE(ParkPage(Table7, *texture));
    std::fill(Screen, Screen + ScreenBytes, 0x77);
    MarkUpperEntries();
    SetTimerRate(80);
    SetTicks(999);

    SetUpBreathingTube();

    EXPECT_TRUE(std::all_of(Screen, Screen + ScreenBytes, [](auto b) { return b == 0; }));
    EXPECT_EQ(TexPage->bytes, texture->bytes);
    EXPECT_EQ(PageB->bytes, mask.bytes);
    ExpectShowsSavedPalette();
    ExpectSavedEntries({{0, 0, 0, 0}, {64, 32, 38, 32}, {127, 63, 63, 63}, {128, 0, 5, 60}, {200, 8, 5, 60}});
    EXPECT_EQ(BreathCircle[64], 270);
    EXPECT_EQ(BreathCircle[192], -270);
    // Ticks from 0 at 232.14 a second: one frame of 1/70 s is 3.3 ticks.
    EXPECT_EQ(Ticks(), 0u);
    AdvanceVirtualClock();
    EXPECT_EQ(Ticks(), 3u);
    RemoveFont();
}

// The sway is made again only when the ring step changes: each frame's
// sway is that of its own step, also on a step back and after a new set-up.
TEST_F(BreathingTubeTest, EachFrameSwaysByItsOwnRingStep)
{
    SetUpBreathingTube();
    for (const std::uint32_t ticks : {0u, 149u, 150u, 100u, 9000u, 9001u, 0u}) {
        SetTicks(ticks);
        BreathingTubeFrame();
        std::int16_t expected[TubeRings];
        BuildTubeSway(BreathRingStep(ticks), expected);
        EXPECT_TRUE(std::equal(expected, expected + TubeRings, BreathSway)) << ticks;
    }
    std::fill(BreathSway, BreathSway + TubeRings, std::int16_t{0});
    SetUpBreathingTube();
    SetTicks(0);
    BreathingTubeFrame();
    std::int16_t expected[TubeRings];
    BuildTubeSway(0, expected);
    EXPECT_TRUE(std::equal(expected, expected + TubeRings, BreathSway)) << "after a new set-up";
}

// Worked out apart from the program, at high precision with the single-
// precision sine table and matrix; the nearest of all the frame's roundings
// to a half that is not exactly one is 0.00009 away.
TEST_F(BreathingTubeTest, FramePointsAtChosenTicks)
{
    SetUpBreathingTube();
    const std::vector<TubeFramePoints> cases = {
        // Ring 0 lies behind the viewer (depth 1); at m = n = 0 the point
        // breathes by 1.5: y = 405.
        {0,
         {{0, 0, {20640, 21604, 1}},
          {0, 4, {2952, -20474, 11}},
          {0, 10, {-195, 262, 3401}},
          {5, 13, {-55, 62, 5328}},
          {15, 8, {-355, 335, 2162}},
          {8, 14, {-170, 10, 5711}},
          {4, 6, {174, 100, 1277}},
          {12, 0, {-16224, 100, 1}},
          {3, 2, {-32608, -18332, 1}},
          {9, 11, {-223, -27, 3934}}}},
        {150,
         {{0, 0, {11424, -20380, 1}},
          {0, 4, {2382, 3904, 123}},
          {0, 10, {-143, 169, 3477}},
          {5, 13, {-78, -56, 5243}},
          {15, 8, {-227, 270, 2275}},
          {8, 14, {-184, -51, 5646}},
          {4, 6, {225, -157, 1274}},
          {12, 0, {-12128, 14436, 1}},
          {3, 2, {3232, -25500, 1}},
          {9, 11, {-286, -50, 3838}}}},
        {1234,
         {{0, 0, {-10080, 17508, 1}},
          {0, 4, {-1997, -3487, 131}},
          {0, 10, {173, -59, 3720}},
          {5, 13, {230, 85, 5541}},
          {15, 8, {242, -166, 2485}},
          {8, 14, {329, 49, 6056}},
          {4, 6, {19, 213, 1385}},
          {12, 0, {-29536, -8092, 1}},
          {3, 2, {-15200, -23452, 1}},
          {9, 11, {339, 80, 4285}}}},
        {2024,
         {{0, 0, {-21344, -32668, 1}},
          {0, 4, {503, 1863, 274}},
          {0, 10, {466, 260, 3728}},
          {5, 13, {623, 85, 5210}},
          {15, 8, {422, 304, 2614}},
          {8, 14, {550, 30, 5892}},
          {4, 6, {1004, 152, 1229}},
          {12, 0, {-8032, 100, 1}},
          {3, 2, {-25440, -13212, 1}},
          {9, 11, {438, -6, 4357}}}},
        {100000,
         {{0, 0, {-5984, -9116, 1}},
          {0, 4, {-335, 488, 411}},
          {0, 10, {181, 203, 3992}},
          {5, 13, {302, 196, 5725}},
          {15, 8, {150, 205, 2803}},
          {8, 14, {322, 143, 6330}},
          {4, 6, {359, 361, 1553}},
          {12, 0, {-2912, -6044, 1}},
          {3, 2, {5280, 9316, 1}},
          {9, 11, {307, 100, 4570}}}},
    };
    ExpectTubePoints(cases, BreathingTubeFrame, BreathPoints);
}

TEST_F(BreathingTubeTest, TextIsWrittenWithTheMaskTheVoxelLandscapeLeftInPageB)
{
    WriteFont();
    ASSERT_NO_FATAL_FAILURE(ParkPage(Table5, *FilledPage(0)));
    ASSERT_NO_FATAL_FAILURE(ParkPage(Table6, *FilledPage(0)));
    SetUpVoxelLandscape();
    const Page mask = *PageB;
    // The font is gone by the time the tube starts; it needs only PageB.
    RemoveFont();
    ASSERT_NO_FATAL_FAILURE(ParkPage(Table7, *FilledPage(0)));
    SetUpBreathingTube();
    BreathingTubeFrame();

    EXPECT_EQ(PageB->bytes, mask.bytes);
    // A black tube: PageD holds the text of row 0 (no music) alone.
    const std::unique_ptr<Page> text = TextAlone("cnf.ypwlk", mask);
    EXPECT_TRUE(std::equal(PageD->data(), PageD->data() + PictureBytes, text->data()));
    const auto inked = std::count_if(PageD->data(), PageD->data() + PictureBytes, [](auto b) { return b != 0; });
    EXPECT_GT(inked, 1000);
    EXPECT_TRUE(std::all_of(PageD->data(), PageD->data() + At(180, 0), [](auto b) { return b == 0; }));
}

TEST_F(BreathingTubeTest, WithoutMusicARunShowsOneFrameOfTubeFogAndTextAndLeavesWaveTableAlone)
{
    // A texture of one value: the tube is 40 wherever it is drawn.
    ASSERT_NO_FATAL_FAILURE(ParkPage(Table7, *FilledPage(40)));
    FillByPosition(*PageB);
    const Page mask = *PageB;
    MarkUpperEntries();
    // The diamond tunnel later reads what the sector tunnel left here.
    for (int k = 0; k < 256; ++k) WaveTable[k] = static_cast<std::int8_t>(k * 37);
    const double before = ClockSeconds();
    BreathingTube(20);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(WaveTable[k], static_cast<std::int8_t>(k * 37)) << k;
    EXPECT_EQ(std::lround((ClockSeconds() - before) * 70), 1);
    EXPECT_EQ(Ticks(), 3u);
    EXPECT_EQ(PageB->bytes, mask.bytes);

    // Row 0 without music: scale 63.
    for (int e : {1, 64, 127, 128, 255}) {
        const Colour shown = GetColour(static_cast<std::uint8_t>(e));
        EXPECT_EQ(shown.r, SavedPalette[3 * e] * 63 / 64) << e;
        EXPECT_EQ(shown.g, SavedPalette[3 * e + 1] * 63 / 64) << e;
        EXPECT_EQ(shown.b, SavedPalette[3 * e + 2] * 63 / 64) << e;
    }

    EXPECT_EQ(Screen[0], 0);
    for (std::uint32_t o = 1; o < PictureBytes; ++o) {
        const auto offset = static_cast<std::uint16_t>(o);
        const auto v = static_cast<std::uint8_t>((*PageD)[offset] - (*PageC)[offset]);
        ASSERT_EQ(Screen[o], v > 128 ? 0 : v) << o;
    }

    // Row 0's text from column 0, row 180: the mask's bytes as they are,
    // added over the tube or over black, held to 127.
    const std::unique_ptr<Page> overBlack = TextAlone("cnf.ypwlk", mask);
    auto overTube = FilledPage(40);
    DrawTextAdd("cnf.ypwlk", 0, 180, mask, *overTube, 46);
    int textPixels = 0, tubePixels = 0;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const std::uint16_t o = At(row, column);
            const std::uint8_t b = (*PageD)[o];
            if ((*overBlack)[o] != 0) {
                ++textPixels;
                ASSERT_TRUE(b == (*overBlack)[o] || b == (*overTube)[o]) << row << " " << column;
            } else {
                ASSERT_TRUE(b == 0 || b == 40) << row << " " << column;
            }
            if (b == 40) ++tubePixels;
        }
    }
    // Nine glyph boxes of 32 x 16, 18 apart, over rows 180 .. 195.
    EXPECT_EQ(textPixels, (8 * 18 + 32) * 16);
    EXPECT_GT(tubePixels, 40000);
    // The fog reaches the far rings only, not the corners of the view.
    EXPECT_EQ((*PageC)[At(5, 5)], 0);
    EXPECT_EQ((*PageC)[At(195, 310)], 0);
}

TEST(BreathingTubeMusic, TextAndBrightnessFollowTheRow)
{
    StartHeadlessWithSines();
    TakePagesAndRowOffsets();
    ASSERT_NO_FATAL_FAILURE(ParkPage(Table7, *FilledPage(0)));
    FillByPosition(*PageB);
    // Each entry but the repeated one draws a picture of its own.
    for (int a = 0; a < 10; ++a) {
        for (int b = a + 1; b < 10; ++b) {
            ASSERT_NE(TextAlone(ExpectedTexts[a], *PageB)->bytes, TextAlone(ExpectedTexts[b], *PageB)->bytes)
                << a << " " << b;
        }
    }

    std::string dir;
    ASSERT_NO_FATAL_FAILURE(MakeTempDir("breathing-tube-music", dir));
    ASSERT_NO_FATAL_FAILURE(StartFixtureMusic());
    SetUpBreathingTube();

    bool seenRows[64] = {}, seenEntries[RowTextCount] = {};
    while (ClockSeconds() < FixturePatternSeconds) {
        const std::uint32_t callsBefore = KitCallCount();
        BreathingTubeFrame();
        // The row once for the palette and once for the text; never the order.
        ASSERT_EQ(KitCallCount() - callsBefore, 2u);
        const std::uint8_t row = MusicRow();
        ASSERT_LT(row, 64);
        const int entry = EntryForRow(row);
        seenRows[row] = seenEntries[entry] = true;

        const int scale = 63 - 2 * row / 3;
        for (int e : {1, 64, 100, 127}) {
            const Colour shown = GetColour(static_cast<std::uint8_t>(e));
            ASSERT_EQ(shown.g, SavedPalette[3 * e + 1] * scale / 64) << "row " << int(row) << " entry " << e;
            ASSERT_EQ(shown.r, SavedPalette[3 * e] * scale / 64) << "row " << int(row) << " entry " << e;
        }

        // The tube is black: PageD is the row's text alone.
        const std::unique_ptr<Page> text = TextAlone(ExpectedTexts[entry], *PageB);
        ASSERT_TRUE(std::equal(PageD->data(), PageD->data() + PictureBytes, text->data())) << "row " << int(row);
        if (entry == 6) {
            // Bytes 9A and 80, the second and the tenth: the glyph boxes of
            // the third band from the column 30 (c - 85), wherever that
            // falls in the font page. Columns 14 .. 17 of a box lie under
            // no other.
            const struct {
                int index, box;
            } high[] = {{1, 30 * (0x9A - 85)}, {9, 30 * (0x80 - 85)}};
            for (const auto& h : high) {
                for (int k = 0; k < 16; ++k) {
                    for (int j = 14; j < 18; ++j) {
                        ASSERT_EQ((*PageD)[At(180 + k, 18 * h.index + j)],
                                  (*PageB)[static_cast<std::uint16_t>(320 * (33 + k) + h.box + j)])
                            << "byte " << h.index << " row " << k << " column " << j;
                    }
                }
            }
        }
        AdvanceVirtualClock();
    }
    EXPECT_EQ(std::count(std::begin(seenRows), std::end(seenRows), true), 64);
    EXPECT_EQ(std::count(std::begin(seenEntries), std::end(seenEntries), true), RowTextCount);
    StopFixtureMusic();
    NoSound = true;
    rmdir(dir.c_str());
}

}  // namespace
