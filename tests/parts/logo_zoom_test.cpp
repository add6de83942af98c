// The logo zoom: what its preparation leaves, the frame's values from Ticks,
// the zoom with its beat, the ring wave, the rings, and whole frames with
// and without music.
#include "parts/logo_zoom.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "driver/builtin_data.h"
#include "engine/texture.h"
#include "gdm/test_modules.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "part_test_support.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"
#include "title_frames.h"

namespace {

// Stand-ins for Table1 and Table2 that tell where each byte came from.
std::uint8_t AngleByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(o * 7 + o / 320);
}
std::uint8_t DistanceByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(13 + o % 105);
}

class LogoZoomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadless();
        TakePagesAndRowOffsets();
        Table1 = XmsAlloc(65);
        Table2 = XmsAlloc(65);
        ASSERT_NE(Table1, 0);
        ASSERT_NE(Table2, 0);
        auto page = std::make_unique<Page>();
        for (std::uint32_t o = 0; o < PageBytes; ++o) page->bytes[o] = AngleByte(o);
        PushPage(*page, PageBytes, Table1);
        for (std::uint32_t o = 0; o < PageBytes; ++o) page->bytes[o] = DistanceByte(o);
        PushPage(*page, PageBytes, Table2);
    }
    void SetUp() override
    {
        MakeBlockFont(*PageD);
        PageA->bytes.fill(0xA5);
        PageB->bytes.fill(0xB6);
        PageC->bytes.fill(0);
        NoSound = true;
        SetTimerRate(40);
        SetTicks(0);
        Randomize(7);
    }
};

TEST_F(LogoZoomTest, PreparationPullsBothMapsAndLeavesTheBytesBehindThePicture)
{
    PrepareLogoZoom();
    for (std::uint32_t o = 0; o < PictureBytes; ++o) {
        ASSERT_EQ(PageA->bytes[o], AngleByte(o)) << o;
        ASSERT_EQ(PageB->bytes[o], DistanceByte(o)) << o;
    }
    for (std::uint32_t o = PictureBytes; o < PageBytes; ++o) {
        ASSERT_EQ(PageA->bytes[o], 0xA5) << o;
        ASSERT_EQ(PageB->bytes[o], 0xB6) << o;
    }
}

TEST_F(LogoZoomTest, LogoPageIsEmptyOrTheGlowMovedUpTo129And255)
{
    // The glow's last row reads one byte behind the picture.
    PageC->bytes[PictureBytes] = 200;
    PrepareLogoZoom();
    const Page& logo = *PageC;

    auto ink = FilledPage(0);
    DrawText("LUMINA K77", 65, 90, *PageD, *ink, 1);
    int inkPixels = 0, softPixels = 0;
    for (std::uint32_t o = 1; o <= 60999; ++o) {
        const std::uint8_t b = logo.bytes[o];
        ASSERT_TRUE(b == 0 || b >= 129) << "offset " << o << " holds " << int(b);
        if (ink->bytes[o] != 0) {
            ASSERT_GE(b, 129) << "letter pixel " << o;
            ++inkPixels;
        }
        if (b >= 129 && b < 200) ++softPixels;
        const std::uint32_t row = o / 320;
        if (row < 85 || row > 110) {
            ASSERT_EQ(b, 0) << "far from the text at " << o;
        }
    }
    EXPECT_GT(inkPixels, 1000);
    EXPECT_GT(softPixels, 100);
    // The letters themselves are bright: at least 100 before the move.
    EXPECT_GE(*std::max_element(logo.data(), logo.data() + PictureBytes), 228);
    // Above offset 60999 nothing is moved up: the glow that the byte behind
    // the picture left at row 199, column 0 keeps its 200 / 8.
    EXPECT_EQ(logo[At(199, 0)], 25);
    EXPECT_EQ(logo[0], 0);
}

TEST_F(LogoZoomTest, RingTextureRowsHaveOneBrightnessEachAndTheNoiseInDrawOrder)
{
    PrepareLogoZoom();
    const Page& rings = *TexPage;
    Randomize(7);
    std::uint8_t rowBase[256];
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const auto noise = static_cast<std::uint8_t>(Random(3));
            const std::uint8_t b = rings[static_cast<std::uint16_t>(256 * y + x)];
            if (x == 0) rowBase[y] = static_cast<std::uint8_t>(b - noise);
            ASSERT_EQ(b, rowBase[y] + noise) << "row " << y << " column " << x;
        }
    }
    const struct {
        int row;
        int base;
    } rows[] = {{0, 3}, {1, 4}, {64, 88}, {127, 123}, {128, 123}, {200, 78}, {255, 3}};
    for (const auto& r : rows) EXPECT_EQ(rowBase[r.row], r.base) << "row " << r.row;
    EXPECT_EQ(*std::max_element(rowBase, rowBase + 256), 123);
}

TEST_F(LogoZoomTest, SavedPaletteHoldsTheWarmRampThenTheBlueRamp)
{
    PrepareLogoZoom();
    ExpectSavedEntries({{0, 0, 0, 0},
                        {1, 0, 0, 0},
                        {16, 8, 6, 0},
                        {100, 45, 42, 36},
                        {127, 53, 55, 63},
                        {128, 0, 0, 0},
                        {129, 0, 0, 0},
                        {144, 8, 8, 10},
                        {228, 50, 50, 54},
                        {255, 63, 63, 63}});
    ExpectShowsSavedPalette();
}

TEST(LogoZoomValues, EachFromTicks)
{
    const struct {
        std::uint32_t t;
        std::int16_t add;
        std::uint16_t scale;
        std::int32_t width, a, b;
        std::uint8_t shift, turn, waveTurn;
    } cases[] = {
        {0, 63, 64, 200, 12, 3, 6, 0, 0},
        {62, 1, 47, 270, 2, 3, 250, 236, 62},
        {63, 0, 48, 270, 2, 3, 250, 235, 63},
        {100, -37, 56, 244, 8, 1, 2, 223, 100},
        {200, -137, 52, 131, 3, 2, 251, 190, 200},
        // 5 cos(37 pi / 3) is 2.5 exactly; in extended precision it comes
        // out just below, so A is 9 (in double precision it would be 10).
        {777, -714, 63, 215, 9, 5, 3, 253, 9},
        // The add is taken in 16 bits: the white comes back after 65536.
        {65546, 53, 61, 217, 8, 5, 2, 168, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogoFadeAdd(c.t), c.add) << c.t;
        EXPECT_EQ(LogoBreathingScale(c.t, c.t), c.scale) << c.t;
        EXPECT_EQ(LogoZoomWidth(c.t), c.width) << c.t;
        EXPECT_EQ(LogoWaveA(c.t), c.a) << c.t;
        EXPECT_EQ(LogoWaveB(c.t), c.b) << c.t;
        EXPECT_EQ(LogoRingShift(c.t), c.shift) << c.t;
        EXPECT_EQ(LogoRingTurn(c.t), c.turn) << c.t;
        EXPECT_EQ(LogoWaveTurn(c.t), c.waveTurn) << c.t;
    }
    // The cosine and the sine of the scale each have their own reading.
    EXPECT_EQ(LogoBreathingScale(0, 16), 68);
    EXPECT_EQ(LogoBreathingScale(63, 48), 44);
}

TEST(LogoZoomSteps, TheBeatOnRowsThatAreMultiplesOfFourAndTheHold)
{
    const struct {
        std::int32_t width;
        std::uint8_t first, second;
        std::uint16_t step;
    } cases[] = {
        {200, 8, 8, 37},  // row 8: the beat
        {200, 0, 0, 37},  // row 0, also what a run without music reads
        {200, 8, 11, 37},  // the second reading's two low bits do not count
        {200, 9, 9, 100},  // row 9: off the beat
        {200, 8, 12, 100},  // the row moved on between the readings
        {270, 1, 1, 135},  {131, 1, 1, 65}, {600, 1, 1, 255},  // held to 511
        {-10, 1, 1, 0},  // held to 0
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogoZoomStep(c.width, c.first, c.second), c.step)
            << c.width << " rows " << int(c.first) << ", " << int(c.second);
    }
}

class ZoomLogoTest : public ::testing::Test {
protected:
    void SetUp() override { BuildRowOffsets(RowOffset, 320); }
    // Every logo pixel non-zero, coded by its row or by its column.
    static std::unique_ptr<Page> RowCoded()
    {
        auto page = FilledPage(0);
        for (int o = 0; o < static_cast<int>(PictureBytes); ++o)
            page->bytes[o] = static_cast<std::uint8_t>(o / 320 + 1);
        return page;
    }
    static std::unique_ptr<Page> ColumnCoded()
    {
        auto page = FilledPage(0);
        for (int o = 0; o < static_cast<int>(PictureBytes); ++o)
            page->bytes[o] = static_cast<std::uint8_t>(o % 320 + 1);
        return page;
    }
};

TEST_F(ZoomLogoTest, StepOf135EndsTheRowsAtY46AndTheColumnsAtX74)
{
    auto logo = RowCoded();
    auto frame = FilledPage(0);
    ZoomLogo(*logo, *frame, 135);
    for (int row = 0; row < 200; ++row) {
        const bool drawn = row >= 52 && row <= 145;
        EXPECT_EQ((*frame)[At(row, 160)] != 0, drawn) << "row " << row;
    }
    for (int column = 0; column < 320; ++column) {
        const bool drawn = column >= 85 && column <= 234;
        EXPECT_EQ((*frame)[At(120, column)] != 0, drawn) << "column " << column;
    }
    // Row 99 + y shows source row sy, row 98 - y row 200 - sy.
    EXPECT_EQ((*frame)[At(99, 200)], 102 + 1);
    EXPECT_EQ((*frame)[At(98, 200)], 98 + 1);
    EXPECT_EQ((*frame)[At(145, 100)], 199 + 1);
    EXPECT_EQ((*frame)[At(52, 100)], 1 + 1);

    logo = ColumnCoded();
    frame = FilledPage(0);
    ZoomLogo(*logo, *frame, 135);
    // Column 160 + x shows source column sx, column 159 - x column 319 - sx.
    EXPECT_EQ((*frame)[At(99, 160)], 162 + 1);
    EXPECT_EQ((*frame)[At(99, 159)], 157 + 1);
    EXPECT_EQ((*frame)[At(130, 234)], static_cast<std::uint8_t>(318 + 1));
    EXPECT_EQ((*frame)[At(60, 85)], 1 + 1);
}

TEST_F(ZoomLogoTest, BeatStepCoversRowsZeroTo198WithoutWritingOutsideThePicture)
{
    auto logo = RowCoded();
    auto frame = FilledPage(0);
    std::fill(frame->data() + PictureBytes, frame->data() + PageBytes, 0xEE);
    ZoomLogo(*logo, *frame, 37);
    // Each frame row is one source row; its last upper row (y = 99) falls
    // above the picture and is not drawn, neither behind it nor elsewhere.
    for (int row = 0; row < 199; ++row) {
        const std::uint8_t first = (*frame)[At(row, 0)];
        ASSERT_NE(first, 0) << "row " << row;
        for (int column = 1; column < 320; ++column)
            ASSERT_EQ((*frame)[At(row, column)], first) << row << ", " << column;
    }
    EXPECT_EQ((*frame)[At(98, 10)], 100 + 1);
    EXPECT_EQ((*frame)[At(99, 10)], 100 + 1);
    EXPECT_EQ((*frame)[At(0, 10)], 43 + 1);
    EXPECT_EQ((*frame)[At(198, 10)], 157 + 1);
    EXPECT_EQ((*frame)[At(50, 300)], 200 - (100 + 37 * 49 / 64) + 1);
    for (int column = 0; column < 320; ++column) ASSERT_EQ((*frame)[At(199, column)], 0) << column;
    EXPECT_TRUE(std::all_of(frame->data() + PictureBytes, frame->data() + PageBytes, [](auto b) { return b == 0xEE; }));
}

TEST_F(ZoomLogoTest, EveryStepGivesThePlainBytesOnEveryPath)
{
    // Every step that the frame can ask for (0 .. 255) and a few beyond,
    // over a noise logo into a noise frame, so that each pixel's source and
    // each pixel that stays are seen.
    const auto logo = NoisePage(21);
    // AVX-512 VBMI, AVX2 and neither.
    for (const int path : {512, 2, 0}) {
        AllowAvx2(path != 0);
        AllowAvx512Vbmi(path == 512);
        for (std::uint16_t step = 0; step <= 260; ++step) {
            auto fast = NoisePage(22), plain = NoisePage(22);
            ZoomLogo(*logo, *fast, step);
            ZoomLogoPlain(*logo, *plain, step);
            ASSERT_TRUE(fast->bytes == plain->bytes) << "step " << step << " path " << path;
        }
    }
    AllowAvx2(true);
    AllowAvx512Vbmi(true);
}

TEST_F(ZoomLogoTest, PlainFormTakesEachPixelFromItsMirroredSource)
{
    // The zoom's rule: four mirrored writes per source position, for a shrinking and a
    // magnifying step.
    const auto logo = NoisePage(23);
    for (const std::uint16_t step : {37, 64, 100, 255}) {
        auto expected = NoisePage(24), got = NoisePage(24);
        for (int y = 0; y <= 99; ++y) {
            const int sy = 100 + step * (y + 1) / 64;
            if (sy >= 200) continue;
            for (int x = 0; x <= 159; ++x) {
                const int sx = 160 + step * (x + 1) / 64;
                if (sx >= 320) continue;
                if (y <= 98) {
                    (*expected)[At(98 - y, 160 + x)] = (*logo)[At(200 - sy, sx)];
                    (*expected)[At(98 - y, 159 - x)] = (*logo)[At(200 - sy, 319 - sx)];
                }
                (*expected)[At(99 + y, 160 + x)] = (*logo)[At(sy, sx)];
                (*expected)[At(99 + y, 159 - x)] = (*logo)[At(sy, 319 - sx)];
            }
        }
        ZoomLogoPlain(*logo, *got, step);
        ASSERT_TRUE(got->bytes == expected->bytes) << "step " << step;
    }
}

TEST(LogoRingWave, ShapeFromAAndBAndNeverBelowMinus19)
{
    BuildLogoRingWave(12, 3);
    const struct {
        int i, value;
    } entries[] = {{0, -15}, {8, -18}, {16, -14}, {32, -3}, {64, -9}, {128, -15}};
    for (const auto& e : entries) EXPECT_EQ(WaveTable[e.i], e.value) << e.i;

    int lowest = 0, highest = -100;
    for (std::uint32_t t = 0; t < 126; ++t) {
        BuildLogoRingWave(LogoWaveA(t), LogoWaveB(t));
        lowest = std::min<int>(lowest, *std::min_element(WaveTable, WaveTable + 256));
        highest = std::max<int>(highest, *std::max_element(WaveTable, WaveTable + 256));
    }
    EXPECT_EQ(lowest, -19);
    EXPECT_EQ(highest, 0);
}

TEST(LogoRings, TextureRowFromDistanceWaveAndShiftColumnFromAngleAndTurn)
{
    auto angles = FilledPage(0), distances = FilledPage(0);
    const struct {
        std::uint8_t u, v;
        std::int8_t wave;  // at byte (u + waveTurn)
        std::uint8_t shift, turn, waveTurn;
        int row, column;
    } cases[] = {
        {10, 50, -5, 0, 0, 0, 45, 10},    {200, 50, 0, 0, 100, 0, 51, 44},  // the carry of u + turn moves a row on
        {2, 2, -19, 6, 0, 0, 245, 2},  // v + wave wraps below 0
        {3, 3, 0, 250, 0, 0, 253, 3},  // a shift of -6
        {7, 255, 0, 6, 0, 0, 5, 7},  // the row wraps above 255
        {250, 40, -7, 0, 0, 10, 33, 250},  // the wave is read at u + waveTurn
    };
    const std::uint16_t o = At(120, 77);
    for (const auto& c : cases) {
        auto frame = FilledPage(0);
        auto texture = FilledPage(1);
        (*texture)[static_cast<std::uint16_t>(256 * c.row + c.column)] = 77;
        (*angles)[o] = c.u;
        (*distances)[o] = c.v;
        std::fill(WaveTable, WaveTable + 256, 0);
        WaveTable[static_cast<std::uint8_t>(c.u + c.waveTurn)] = c.wave;
        DrawLogoRings(*frame, *angles, *distances, *texture, c.shift, c.turn, c.waveTurn);
        EXPECT_EQ((*frame)[o], 77) << "u " << int(c.u) << " v " << int(c.v);
    }
}

TEST(LogoRings, FillOnlyTheEmptyPixelsAndNeverOffsetZero)
{
    auto angles = FilledPage(0), distances = FilledPage(0), texture = FilledPage(77);
    auto frame = FilledPage(0);
    (*frame)[At(100, 100)] = 129;
    (*frame)[At(0, 5)] = 200;
    (*frame)[At(199, 319)] = 1;
    DrawLogoRings(*frame, *angles, *distances, *texture, 3, 4, 5);
    EXPECT_EQ((*frame)[0], 0);
    EXPECT_EQ((*frame)[At(100, 100)], 129);
    EXPECT_EQ((*frame)[At(0, 5)], 200);
    EXPECT_EQ((*frame)[At(199, 319)], 1);
    EXPECT_EQ((*frame)[1], 77);
    EXPECT_EQ((*frame)[At(199, 318)], 77);
    EXPECT_EQ(std::count(frame->data(), frame->data() + PictureBytes, 77), PictureBytes - 4);
    EXPECT_EQ((*frame)[static_cast<std::uint16_t>(PictureBytes)], 0);
}

TEST(LogoRings, EveryPathFillsTheEmptyPixelsAsThePerPixelFormula)
{
    // Noise maps and texture; a frame whose bytes are 0 about half the time.
    const auto angles = NoisePage(31), distances = NoisePage(32), texture = NoisePage(33);
    auto drawn = NoisePage(34);
    for (auto& b : drawn->bytes) b = b < 128 ? 0 : b;
    std::mt19937 random(35);
    for (auto& w : WaveTable) w = static_cast<std::int8_t>(random());
    const struct {
        std::uint8_t shift, turn, waveTurn;
    } cases[] = {{6, 0, 0}, {250, 171, 90}, {3, 255, 1}, {0, 1, 255}};
    for (const auto& c : cases) {
        auto expected = std::make_unique<Page>(*drawn);
        for (std::uint32_t o = 63999; o >= 1; --o) {
            if (expected->bytes[o] != 0) continue;
            const std::uint8_t u = angles->bytes[o];
            const auto r =
                static_cast<std::uint8_t>(distances->bytes[o] + WaveTable[static_cast<std::uint8_t>(u + c.waveTurn)]);
            expected->bytes[o] = (*texture)[static_cast<std::uint16_t>(256 * r + u + 256 * c.shift + c.turn)];
        }
        // AVX-512, AVX2 and neither.
        for (const int path : {512, 2, 0}) {
            AllowAvx2(path != 0);
            AllowAvx512Vbmi(path == 512);
            auto got = std::make_unique<Page>(*drawn);
            DrawLogoRings(*got, *angles, *distances, *texture, c.shift, c.turn, c.waveTurn);
            ASSERT_TRUE(got->bytes == expected->bytes) << "turn " << int(c.turn) << " path " << path;
        }
    }
    AllowAvx2(true);
    AllowAvx512Vbmi(true);
}

TEST_F(LogoZoomTest, PaletteFadesFromWhiteThenBreathes)
{
    PrepareLogoZoom();
    const struct {
        std::uint32_t t;
        int entry;
        std::uint8_t r, g, b;
    } cases[] = {
        {0, 0, 63, 63, 63},
        {0, 100, 63, 63, 63},
        {0, 255, 63, 63, 63},
        {62, 16, 9, 7, 1},
        {62, 100, 46, 43, 37},
        {62, 255, 63, 63, 63},
        {62, 0, 1, 1, 1},
        {63, 16, 6, 4, 0},
        {63, 100, 33, 31, 27},
        {63, 255, 47, 47, 47},
        {63, 0, 0, 0, 0},
        // Scale 56 at T = 100.
        {100, 228, 43, 43, 47},
    };
    for (const auto& c : cases) {
        SetTicks(c.t);
        LogoZoomFrame();
        const Colour shown = GetColour(static_cast<std::uint8_t>(c.entry));
        EXPECT_EQ(shown.r, c.r) << "T " << c.t << " entry " << c.entry;
        EXPECT_EQ(shown.g, c.g) << "T " << c.t << " entry " << c.entry;
        EXPECT_EQ(shown.b, c.b) << "T " << c.t << " entry " << c.entry;
    }
    // At T = 0 every entry is white.
    SetTicks(0);
    LogoZoomFrame();
    for (int entry = 0; entry < 256; ++entry) {
        const Colour shown = GetColour(static_cast<std::uint8_t>(entry));
        ASSERT_TRUE(shown.r == 63 && shown.g == 63 && shown.b == 63) << entry;
    }
}

TEST_F(LogoZoomTest, FrameShowsTheLogoOverRingsEverywhereButOffsetZero)
{
    PrepareLogoZoom();
    SetTicks(0);
    LogoZoomFrame();
    const Page& frame = *PageD;
    EXPECT_TRUE(std::equal(frame.data(), frame.data() + PictureBytes, Screen));
    // Without music the row reads 0, a beat: the logo page magnified 1.73.
    EXPECT_EQ(frame[0], 0);
    int logoPixels = 0;
    for (std::uint32_t o = 1; o < PictureBytes; ++o) {
        const std::uint8_t b = frame.bytes[o];
        ASSERT_TRUE((b >= 3 && b <= 125) || b >= 129) << "offset " << o << " holds " << int(b);
        if (b >= 129) ++logoPixels;
    }
    // The letters cover a good part of the magnified band.
    EXPECT_GT(logoPixels, 5000);
    // Row 99 shows logo row 100: at column 160 a letter ("A"), which hides
    // the rings; at column 208 the gap before "K", where they show.
    const Page& logo = *PageC;
    ASSERT_GE(logo[At(100, 160)], 129);
    ASSERT_EQ(logo[At(100, 188)], 0);
    EXPECT_EQ(frame[At(99, 160)], logo[At(100, 160)]);
    EXPECT_GE(frame[At(99, 208)], 3);
    EXPECT_LE(frame[At(99, 208)], 125);
}

TEST_F(LogoZoomTest, WithoutMusicARunShowsOneFrameAtItsOwnRateAndReturns)
{
    PrepareLogoZoom();
    SetTimerRate(80);
    SetTicks(500);
    std::fill(Screen, Screen + ScreenBytes, 0);
    const double before = ClockSeconds();
    LogoZoom(2);
    EXPECT_EQ(std::lround((ClockSeconds() - before) * 70), 1);
    // One frame of 1/70 s at 116.07 ticks a second.
    EXPECT_EQ(Ticks(), 1u);
    // The frame was drawn at T = 0: white, and on the Screen.
    const Colour shown = GetColour(50);
    EXPECT_TRUE(shown.r == 63 && shown.g == 63 && shown.b == 63);
    EXPECT_TRUE(std::equal(PageD->data(), PageD->data() + PictureBytes, Screen));
    EXPECT_TRUE(std::any_of(Screen + 1, Screen + ScreenBytes, [](auto b) { return b >= 129; }));
}

TEST(LogoZoomMusic, LogoJumpsLargerOnEveryFourthRow)
{
    StartHeadless();
    TakePagesAndRowOffsets();
    // A logo page with no transparent byte and rings of one colour: row 198
    // shows the logo only when it is magnified.
    PageC->bytes.fill(200);
    TexPage->bytes.fill(7);
    PageA->bytes.fill(0);
    PageB->bytes.fill(0);

    std::string dir;
    ASSERT_NO_FATAL_FAILURE(MakeTempDir("logo-zoom-music", dir));
    ASSERT_NO_FATAL_FAILURE(StartFixtureMusic());

    SetTimerRate(40);
    int beatFrames = 0, otherFrames = 0;
    while (ClockSeconds() < FixturePatternSeconds) {
        // Ticks held at 0: off the beat the width is 200, a step of 100.
        SetTicks(0);
        LogoZoomFrame();
        const std::uint8_t row = MusicRow();
        const bool beat = row % 4 == 0;
        ASSERT_EQ((*PageD)[At(198, 160)], beat ? 200 : 7) << "row " << int(row) << " at " << ClockSeconds() << " s";
        ++(beat ? beatFrames : otherFrames);
        AdvanceVirtualClock();
    }
    EXPECT_GT(beatFrames, 30);
    EXPECT_GT(otherFrames, 2 * beatFrames);
    StopFixtureMusic();
    rmdir(dir.c_str());
}

}  // namespace
