// The credits: the frame's values from the two clocks, the ripple table, the
// lit relief's lookup, the fade, the texts, the preparation's pages and the
// carried ticks across the runs.
#include "parts/credits.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "engine/radial_textures.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "gfx/real_math.h"
#include "part_test_support.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"
#include "title_frames.h"

namespace {

// At carried tick 0 the phase is 255, one step short of 256. Entry 0 of the ripples is therefore
// cos(255 pi / 16) * 6 = 0.981 * 6 = 5.88, rounded to 6, plus the base of 32: 38.
TEST(CreditsValues, AtCarriedTickZero)
{
    EXPECT_EQ(RingPhase(0), 255);
    EXPECT_EQ(LightU(0), -120);
    EXPECT_EQ(LightV(0), 100);
    BuildRipples(RingPhase(0));
    EXPECT_EQ(WaveTable[0], 38);
}

TEST(CreditsValues, TheLightCirclesOnceEvery256CarriedTicksAndThePhaseFallsEvery4)
{
    struct Case {
        std::uint32_t carried;
        std::uint8_t phase;
        std::int32_t u, v;
    };
    const Case cases[] = {
        {3, 255, -120, 103},   {4, 254, -120, 104},    {64, 239, -160, 140},
        {128, 223, -200, 100}, {192, 207, -160, 60},   {256, 191, -120, 100},
        {1023, 0, -120, 99},   {1024, 255, -120, 100}, {0xFFFFFFFFu, 0, -120, 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RingPhase(c.carried), c.phase) << c.carried;
        EXPECT_EQ(LightU(c.carried), c.u) << c.carried;
        EXPECT_EQ(LightV(c.carried), c.v) << c.carried;
    }
}

// The fade is 63 - 2T cut to 16 bits, so T = 32768 subtracts exactly 65536 and gives 63 again. The
// sway values fit 30 sin(pi T / 60) across and 30 cos(pi T / 55) down, periods of 120 and 110
// ticks.
TEST(CreditsValues, FadeAddIsSigned16BitAndSwayFollowsTheTitlesLoop)
{
    EXPECT_EQ(CreditsFadeAdd(0), 63);
    EXPECT_EQ(CreditsFadeAdd(31), 1);
    EXPECT_EQ(CreditsFadeAdd(32), -1);
    EXPECT_EQ(CreditsFadeAdd(40000), -14401);  // 63 - 80000 wraps
    EXPECT_EQ(CreditsFadeAdd(32768), 63);
    EXPECT_EQ(SwayX(0), 0);
    EXPECT_EQ(SwayY(0), 30);
    EXPECT_EQ(SwayX(30), 30);
    EXPECT_EQ(SwayY(30), -4);
    EXPECT_EQ(SwayX(90), -30);
    EXPECT_EQ(SwayY(55), -30);
}

TEST(CreditsValues, RipplesGrowWithTheDistanceAndRoundHalvesToEven)
{
    struct Case {
        std::uint8_t phase;
        int i;
        std::int8_t value;
    };
    const Case cases[] = {
        {255, 1, 38},  // cos(16 pi) * 6.17
        {255, 8, 33},  // 0.195 * 7.33 = 1.43
        {0, 32, 43},  // 11.33
        {0, 240, -14},  // -46 + 32
        {0, 246, 14},  // -0.383 * 47 = -17.99
        {0, 252, 66},  // 0.707 * 48 = 33.94
        {0, 255, 80},  // 0.981 * 48.5 = 47.57
        {29, 3, 38},  // 6.5 -> 6
        {23, 9, 40},  // 7.5 -> 8
        {13, 3, 26},  // -6.5 -> -6
        {7, 9, 24},  // -7.5 -> -8
    };
    for (const Case& c : cases) {
        BuildRipples(c.phase);
        EXPECT_EQ(WaveTable[c.i], c.value) << "phase " << int(c.phase) << " i " << c.i;
    }
}

TEST(CreditsValues, RipplesFromTheMadeCosinesMatchTheFormulaForEveryPhase)
{
    // Every phase the frame can pass and every entry, against the formula
    // evaluated afresh; each phase twice, the second time in another order,
    // as the ripples made once are kept for it.
    for (int n = 0; n < 512; ++n) {
        const int phase = n < 256 ? n : (97 * n + 13) % 256;
        BuildRipples(static_cast<std::uint8_t>(phase));
        for (int i = 0; i < 256; ++i) {
            const long double amplitude = static_cast<long double>(i) / 6 + 6;
            const std::int32_t ripple = Round(std::cos(Pi * (phase + i) / 16) * amplitude);
            ASSERT_EQ(WaveTable[i], static_cast<std::int8_t>(static_cast<std::uint8_t>(ripple + 32)))
                << "phase " << phase << " i " << i;
        }
    }
}

// Pages for the lookup: a flat relief of 128, distance 0 everywhere with a
// flat ripple of 32, and a texture whose every byte tells where it is.
class LightReliefTest : public ::testing::Test {
protected:
    // The ripple table is global and outlives a test, so it is filled again here together with the
    // pages. The 0xEE in the frame marks bytes that the lookup has not written, which sets them
    // apart from black pixels.
    void SetUp() override
    {
        relief.bytes.fill(128);
        distances.bytes.fill(0);
        // One column on adds 7 to the byte and one row down adds 1, since 256 * 7 vanishes in a
        // byte. A lookup that is off by one in either direction thus reads a different value.
        for (std::uint32_t o = 0; o < PageBytes; ++o) spot.bytes[o] = static_cast<std::uint8_t>(o * 7 + o / 256 + 1);
        std::fill(std::begin(WaveTable), std::end(WaveTable), std::int8_t{32});
        frame.bytes.fill(0xEE);
    }
    std::uint8_t Spot(int u, int v) const { return spot[static_cast<std::uint16_t>(256 * v + u)]; }
    Page relief, distances, spot, frame;
};

TEST_F(LightReliefTest, FlatReliefShowsTheSpotShiftedAndBlackOutsideTheTexture)
{
    // The flat relief and ripple give 128 + 32 = 160, and 160 - 3 - 120 is the 37 added to the
    // column. For the row it is 128 + 100 - 199 = 29.
    LightRelief(frame, relief, distances, spot, -120, 100);
    // u = column + 37, v = row + 29.
    EXPECT_EQ(frame[At(50, 10)], Spot(47, 79));
    EXPECT_EQ(frame[At(199, 218)], Spot(255, 228));
    EXPECT_EQ(frame[At(199, 219)], 0);  // u = 256
    EXPECT_EQ(frame[At(120, 319)], 0);
    // The picture is written from offset 4 on; the first four bytes keep what the frame held
    // before.
    for (std::uint16_t o = 0; o < 4; ++o) EXPECT_EQ(frame[o], 0xEE) << o;
    EXPECT_EQ(frame[4], Spot(41, 29));
    EXPECT_EQ(frame[63999], 0);
    EXPECT_EQ(frame[64000], 0xEE);  // nothing behind the picture
}

TEST_F(LightReliefTest, ReliefThreeToTheLeftAndTheRippleAtThePixelsDistanceShiftTheLookup)
{
    struct Case {
        const char* name;
        int row, column;
        std::uint8_t s, distance;
        std::int8_t ripple;
        std::int32_t u, v;  // the light's offsets
        int tu, tv;  // the texture position; tu = -1: black
    };
    const Case cases[] = {
        {"higher relief", 100, 100, 150, 7, 32, -120, 100, 159, 151},  // 182 + 97 - 120, 150 + 100 - 99
        {"negative ripple", 100, 100, 128, 7, -100, -50, 60, 75, 89},  // byte(28) + 97 - 50
        {"ripple wraps the byte", 100, 100, 50, 7, -100, -200, 60, 103, 11},  // byte(-50) = 206
        {"sum wraps past 255", 100, 100, 250, 7, 32, -100, 60, 23, 211},  // byte(282) = 26
        {"u below 0", 100, 10, 128, 7, 32, -170, 60, -1, -1},
        {"v below 0", 10, 100, 0, 7, 32, -120, 60, -1, -1},
        {"v above 255", 199, 100, 200, 7, 32, -120, 60, -1, -1},
        {"column 0 reads the row above", 50, 0, 140, 7, 32, -120, 100, 49, 91},  // 172 - 3 - 120
    };
    for (const Case& c : cases) {
        SetUp();
        const std::uint16_t o = At(c.row, c.column);
        relief[static_cast<std::uint16_t>(o - 3)] = c.s;
        distances[o] = c.distance;
        WaveTable[c.distance] = c.ripple;
        LightRelief(frame, relief, distances, spot, c.u, c.v);
        EXPECT_EQ(frame[o], c.tu < 0 ? 0 : Spot(c.tu, c.tv)) << c.name;
    }
}

// The whole part on the real pages, with a font of solid blocks.
class CreditsTest : public ::testing::Test {
protected:
    // The derived preparation fixture inherits this, so googletest runs it once for that suite as
    // well.
    static void SetUpTestSuite()
    {
        StartHeadless();
        TakePages();
    }
    // The pages get the roles that CreditsFrame reads them in: PageB the font, PageC the relief,
    // PageD the distances and TexPage the spot. Ticks, the carried ticks and the saved palette are
    // global too and are set anew for each test.
    void SetUp() override
    {
        NoSound = true;
        UseVirtualClock(70);
        SetTimerRate(90);
        SetTicks(0);
        MakeBlockFont(*PageB);
        for (std::uint32_t o = 0; o < PageBytes; ++o) {
            (*PageC)[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(124 + (o * 13 + o / 320) % 9);
            (*PageD)[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(o % 200);
        }
        MakeSpotTexture(*TexPage, 0, 0);
        for (int i = 0; i < 256; ++i) {
            // Three different courses within the palette's range of 0 .. 63, so that swapped
            // components would show.
            SavedPalette[3 * i] = static_cast<std::uint8_t>(i / 4);
            SavedPalette[3 * i + 1] = static_cast<std::uint8_t>(i / 8);
            SavedPalette[3 * i + 2] = static_cast<std::uint8_t>(63 - i / 4);
        }
        CarryTicks = 0;
    }
    // Some tests let the clock step a whole second per frame; the usual 70 frames a second are put
    // back for whatever runs next.
    void TearDown() override { UseVirtualClock(70); }
    // Returns a copy, because the next CreditsFrame draws into the same PageA and two frames could
    // not be compared otherwise.
    static Page Frame(std::uint8_t textSet)
    {
        CreditsFrame(textSet);
        return *PageA;
    }
};

TEST_F(CreditsTest, PaletteFadesFromWhiteOverTheFirst32TicksThenHolds63Of64)
{
    struct Case {
        std::uint32_t t;
        int add;  // 0: the scale
    };
    for (const Case c : {Case{0, 63}, Case{10, 43}, Case{31, 1}, Case{32, 0}, Case{500, 0}}) {
        SetTicks(c.t);
        CreditsFrame(1);
        for (int i : {0, 1, 100, 128, 255}) {
            const std::uint8_t* saved = SavedPalette + 3 * i;
            auto expected = [&](std::uint8_t s) { return c.add > 0 ? std::min(s + c.add, 63) : s * 63 / 64; };
            const Colour shown = GetColour(static_cast<std::uint8_t>(i));
            EXPECT_EQ(shown.r, expected(saved[0])) << "T " << c.t << " entry " << i;
            EXPECT_EQ(shown.g, expected(saved[1])) << "T " << c.t << " entry " << i;
            EXPECT_EQ(shown.b, expected(saved[2])) << "T " << c.t << " entry " << i;
        }
    }
    SetTicks(0);
    CreditsFrame(1);
    for (int i = 0; i < 256; ++i) {
        const Colour shown = GetColour(static_cast<std::uint8_t>(i));
        ASSERT_TRUE(shown.r == 63 && shown.g == 63 && shown.b == 63) << i;
    }
}

TEST_F(CreditsTest, TextSetsCharacterForCharacter)
{
    struct Line {
        int set;
        const char* text;
        int x, y;
    };
    const Line lines[] = {
        {1, "JDruK77", 106, 10},     {1, "VIRTUAL", 52, 60},      {1, "MULTI", 52, 80},
        {1, "og", 61, 100},          {1, "MEDIA", 52, 120},       {2, "ZAZA77", 106, 10},
        {2, "THE ULTIMATE", 52, 60}, {2, "32VARE elite", 52, 80}, {2, " multimedia", 52, 100},
        {2, "   coder", 56, 120},    {3, "QUEL32", 106, 10},      {3, " the 32vare", 52, 60},
        {3, "pcx and mcga", 52, 80}, {3, "   master", 52, 100},   {3, " ai ai ai", 56, 120},
    };
    for (int set = 1; set <= 3; ++set) {
        const auto got = CreditLines(static_cast<std::uint8_t>(set));
        ASSERT_EQ(got.size(), 5u) << set;
        for (int k = 0; k < 5; ++k) {
            const Line& want = lines[5 * (set - 1) + k];
            EXPECT_EQ(got[k].text, want.text) << set << " " << k;
            EXPECT_EQ(got[k].x, want.x) << want.text;
            EXPECT_EQ(got[k].y, want.y) << want.text;
        }
    }
    EXPECT_TRUE(CreditLines(0).empty());
    EXPECT_TRUE(CreditLines(4).empty());
}

TEST_F(CreditsTest, TextsSwayOverTheDarkReliefInColour127ThenTheFrameIsSmoothed)
{
    // Without light the frame is the texts alone: at T = 30 they stand 30
    // right and 4 up.
    TexPage->bytes.fill(0);
    SetTicks(30);
    const Page frame = Frame(2);
    Page expected{};
    for (const CreditLine& line : CreditLines(2)) {
        // The first line of set 2 moves from (106, 10) to (136, 6). The texts must be drawn before
        // the smoothing below, which softens their edges too.
        DrawText(line.text, static_cast<std::int16_t>(line.x + 30), static_cast<std::int16_t>(line.y - 4), *PageB,
                 expected, 127);
    }
    BlurPage8(expected);
    EXPECT_TRUE(SamePicture(frame, expected));
    EXPECT_TRUE(std::equal(Screen, Screen + ScreenBytes, frame.data()));
}

TEST_F(CreditsTest, AnUnknownTextSetDrawsTheLitReliefAlone)
{
    const Page withoutText = Frame(4);
    EXPECT_FALSE(SamePicture(Frame(1), withoutText));
    // The font page stays empty until the next test's SetUp builds it again.
    FillPage(*PageB, 0);  // a font with no ink draws nothing
    EXPECT_TRUE(SamePicture(Frame(1), withoutText));
    // Guards the comparisons above: two black pictures would be equal as well.
    EXPECT_TRUE(std::any_of(withoutText.data(), withoutText.data() + PictureBytes, [](auto b) { return b > 0; }));
}

TEST_F(CreditsTest, TheLightFollowsTheCarriedTicksAndTheTextsTheRunsOwn)
{
    // Both frames have Ticks + CarryTicks = 40, once wholly from the run and once wholly carried.
    // Text set 4 leaves out the sway, the one part of the picture that would tell them apart.
    SetTicks(40);
    CarryTicks = 0;
    const Page own = Frame(4);
    SetTicks(0);
    CarryTicks = 40;
    EXPECT_TRUE(SamePicture(Frame(4), own));
    // The sway and the fade take Ticks alone: with text the two differ.
    SetTicks(40);
    CarryTicks = 0;
    const Page ownText = Frame(1);
    SetTicks(0);
    CarryTicks = 40;
    // Frame hands back page bytes and no palette, so the difference found here comes from the sway
    // and not from the fade.
    EXPECT_FALSE(SamePicture(Frame(1), ownText));
}

TEST_F(CreditsTest, WithoutMusicEachRunShowsOneFrameAndHandsOnItsTicks)
{
    // One second a frame: a run's one frame leaves Ticks at 51.
    UseVirtualClock(1);
    // A value no run would leave behind here, so that replacing it (51) and adding to it (551) can
    // be told apart.
    CarryTicks = 500;
    std::fill(Screen, Screen + ScreenBytes, 0);
    Credits(5, 1);
    EXPECT_EQ(CarryTicks, 51u);  // replaced, not added to
    EXPECT_TRUE(std::any_of(Screen, Screen + ScreenBytes, [](auto b) { return b > 0; }));

    // The second run's one frame is drawn at T = 0 with the light at 51.
    Credits(6, 2);
    // The screen is copied because the frames drawn by hand below overwrite it.
    const std::vector<std::uint8_t> shown(Screen, Screen + ScreenBytes);
    // It is 51 again and not 102: the run counts its own ticks from 0 and does not go on from the
    // first run's.
    EXPECT_EQ(CarryTicks, 51u);
    SetTicks(0);
    CarryTicks = 51;
    CreditsFrame(2);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), Screen));
    // The counter-check: the same frame with the light at 0 looks different, so the match above
    // does depend on the carried 51.
    CarryTicks = 0;
    CreditsFrame(2);
    EXPECT_FALSE(std::equal(shown.begin(), shown.end(), Screen));
}

TEST_F(CreditsTest, EachRunFadesFromThePaletteItFinds)
{
    for (int i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), 10, 20, static_cast<std::uint8_t>(i / 4));
    // Cleared so that the values checked below can come only from the run's own reading of the
    // palette.
    std::fill(SavedPalette, SavedPalette + PaletteBytes, 0);
    UseVirtualClock(1);
    Credits(5, 1);
    // Read at the start; the one frame at T = 0 shows it all white.
    EXPECT_EQ(SavedPalette[3 * 200], 10);
    EXPECT_EQ(SavedPalette[3 * 200 + 2], 50);
    EXPECT_EQ(GetColour(200).b, 63);
}

// The preparation on the program's own font file and a stand-in distance
// map in Table4's block.
class CreditsPreparationTest : public CreditsTest {
protected:
    // The marks put into the pages, the palette and CarryTicks before PrepareCredits let the tests
    // see what it writes and what it leaves alone. The seed is set last, directly before the call,
    // since a random number drawn in between would shift the noise.
    void SetUp() override
    {
        CreditsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeTempDir("credits-prep", dir_));
        const BuiltinFile& font = BuiltinFiles[2];
        std::FILE* f = std::fopen((dir_ + "/font2.pcx").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(font.bytes, 1, font.size, f), font.size);
        std::fclose(f);

        // The block is taken once and kept in the global handle for later tests; a handle of 0
        // means that there is none.
        if (Table4 == 0) Table4 = XmsAlloc(64);
        ASSERT_NE(Table4, 0);
        // Offset 64000, the first behind the picture, gets 257 kept to a byte: 1. That differs
        // from the 0x5A in PageD, so a pull that went too far would be noticed.
        for (std::uint32_t o = 0; o < PageBytes; ++o) distancesMap.bytes[o] = static_cast<std::uint8_t>(o / 250 + 1);
        PushPage(distancesMap, PageBytes, Table4);

        PageC->bytes.fill(0xAB);
        PageD->bytes.fill(0x5A);
        for (int i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), 1, 2, 3);
        CarryTicks = 12345;
        Randomize(77);
        PrepareCredits();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        CreditsTest::TearDown();
    }
    std::string dir_;
    Page distancesMap;
};

TEST_F(CreditsPreparationTest, LeavesTheFontTheDistancesTheSpotAndNoCarry)
{
    EXPECT_EQ(CarryTicks, 0u);

    Page font;
    font.bytes.fill(0);
    // The decoder keeps its state in a global between chunks, so it has to start afresh before the
    // font is decoded a second time for comparison.
    PcxDecoder = {};
    const BuiltinFile& file = BuiltinFiles[2];
    DecodePcxChunk(font, file.bytes + PcxHeaderBytes, file.size - PcxHeaderBytes - PcxTrailerBytes);
    EXPECT_TRUE(SamePicture(*PageB, font));

    EXPECT_TRUE(SamePicture(*PageD, distancesMap));
    EXPECT_EQ((*PageD)[64000], 0x5A);  // only the picture is pulled

    Page spot;
    MakeSpotTexture(spot, 0, 0);
    // Compares the full page and not just the picture's 64000 bytes, as the texture is 256 rows of
    // 256.
    EXPECT_EQ(TexPage->bytes, spot.bytes);
}

TEST_F(CreditsPreparationTest, SetsTheBlueRampOnTheFirstHalfOfThePalette)
{
    // The prepared palette has to be read out in full first, because RampBlue then overwrites the
    // entries it is compared with.
    std::vector<Colour> prepared;
    for (int i = 0; i < 256; ++i) prepared.push_back(GetColour(static_cast<std::uint8_t>(i)));
    RampBlue(0);
    for (int i = 0; i < 128; ++i) {
        const Colour ramp = GetColour(static_cast<std::uint8_t>(i));
        EXPECT_TRUE(prepared[i].r == ramp.r && prepared[i].g == ramp.g && prepared[i].b == ramp.b) << i;
    }
    for (int i = 128; i < 256; ++i) {
        EXPECT_TRUE(prepared[i].r == 1 && prepared[i].g == 2 && prepared[i].b == 3) << i;
    }
}

// The relief is the horizontal slope, around 128, of the block noise drawn
// column by column (x outside, y inside), swapped and smoothed twice.
TEST_F(CreditsPreparationTest, ReliefIsTheSlopeOfTheSmoothedBlockNoise)
{
    // The same seed as in SetUp, so that the numbers come in the same sequence as in
    // PrepareCredits. The loops must keep x outside and y inside for each number to land on the
    // same block.
    Randomize(77);
    Page noise;
    noise.bytes.fill(0x5A);
    for (int x = 0; x < 160; ++x) {
        for (int y = 0; y < 100; ++y) {
            const auto v = static_cast<std::uint8_t>(5 * Random(12));
            // Each number fills a block of two by two pixels: x = 1, y = 1 covers offsets 642 and
            // 643 and, one row lower, 962 and 963. The 160 by 100 blocks fill the picture exactly.
            for (int o : {640 * y + 2 * x, 640 * y + 2 * x + 1, 640 * y + 2 * x + 320, 640 * y + 2 * x + 321}) {
                noise[static_cast<std::uint16_t>(o)] = v;
            }
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        SwapBytePairs(noise, noise);
        BlurPage8(noise);
    }
    long total = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const auto o = static_cast<std::uint16_t>(320 * y + x);
            const bool border = y == 0 || y == 199 || x == 0 || x == 319;
            // A pixel is its left neighbour minus its right one plus 128: 30 on the left and 25 on
            // the right give 133. The outermost rows and columns are not written and keep SetUp's
            // 0xAB, and they are excluded before a neighbour outside the page could be read.
            const int expected = border ? 0xAB : static_cast<std::uint8_t>(noise[o - 1] + 128 - noise[o + 1]);
            ASSERT_EQ((*PageC)[o], expected) << "x " << x << " y " << y;
            if (!border) total += (*PageC)[o];
        }
    }
    // Flat on the whole: the mean stays near 128.
    EXPECT_NEAR(static_cast<double>(total) / (318 * 198), 128.0, 1.0);
}

TEST(LightReliefNoise, GivesTheBytesOfThePixelByPixelForm)
{
    // Noise in every page and in the ripples; the light's offsets of the
    // frame, ones that put the whole texture out of reach, and ones beyond
    // what sixteen bits hold, which go pixel by pixel.
    std::mt19937 random(5);
    for (auto& w : WaveTable) w = static_cast<std::int8_t>(random());
    const auto noiseRelief = NoisePage(1), noiseDistances = NoisePage(2), spot = NoisePage(3);
    // Reliefs at the byte's ends, which put the ripples' sums and the rows
    // at the wrap.
    const auto highRelief = FilledPage(0xFF), lowRelief = FilledPage(0);
    // Besides noise, distances that keep to one half of the ripples, below
    // 128 or from 128 on, in turns of 32 pixels.
    auto halves = NoisePage(4);
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        std::uint8_t& d = halves->bytes[o];
        d = (o / 32) % 2 == 0 ? static_cast<std::uint8_t>(d & 0x7F) : static_cast<std::uint8_t>(d | 0x80);
    }
    struct Light {
        std::int32_t u, v;
    };
    // Each path the processor allows; noise distances reach every entry
    // of the ripples.
    enum class Path { Avx512Vbmi, Avx2, Narrower };
    for (const Path path : {Path::Avx512Vbmi, Path::Avx2, Path::Narrower}) {
        AllowAvx2(path != Path::Narrower);
        AllowAvx512Vbmi(path == Path::Avx512Vbmi);
        for (const Page* relief : {noiseRelief.get(), highRelief.get(), lowRelief.get()}) {
            for (const Page* distances : {noiseDistances.get(), halves.get()}) {
                for (const Light l : {Light{-160, 100}, Light{-200, 60}, Light{-120, 140}, Light{-252, 300},
                                      Light{-61, -56}, Light{300, -400}, Light{-40000, 50000}}) {
                    auto fast = FilledPage(0xEE), plain = FilledPage(0xEE);
                    LightRelief(*fast, *relief, *distances, *spot, l.u, l.v);
                    LightReliefScalar(*plain, *relief, *distances, *spot, l.u, l.v);
                    ASSERT_EQ(fast->bytes, plain->bytes)
                        << "u " << l.u << " v " << l.v << " path " << static_cast<int>(path) << " relief "
                        << (relief == noiseRelief.get()      ? "noise"
                                : relief == highRelief.get() ? "0xFF"
                                                             : "0")
                        << (distances == halves.get() ? " halves" : " noise");
                }
            }
        }
    }
    AllowAvx2(true);
    AllowAvx512Vbmi(true);
}

// Frame and texture are the same page here, so a form that loads a group of texels before storing
// the pixels ahead of them would read old bytes and give another picture.
TEST(LightReliefNoise, LightingTheSpotsOwnPageKeepsThePixelOrder)
{
    // Each pixel then reads texels that the pixels before it have written.
    std::mt19937 random(6);
    for (auto& w : WaveTable) w = static_cast<std::int8_t>(random());
    const auto relief = NoisePage(7), distances = NoisePage(8);
    // Two equal copies from one seed, since each call destroys the texture it reads from.
    auto fast = NoisePage(9), plain = NoisePage(9);
    LightRelief(*fast, *relief, *distances, *fast, -160, 100);
    LightReliefScalar(*plain, *relief, *distances, *plain, -160, 100);
    EXPECT_EQ(fast->bytes, plain->bytes);
}

}  // namespace
