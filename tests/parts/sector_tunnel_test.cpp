// The sector tunnel: the shade table and its noise, the two palettes, the
// frame's values from Ticks, the wave, the per-pixel lookup with its row
// wrap, the palette's blend and pulse, and a whole run without music.
#include "parts/sector_tunnel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "part_test_support.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// Round(17 sin(pi row / 255)) steps up by one at these rows (worked out in
// extended precision; none of them is near a half).
int ShadeLevel(int row)
{
    static constexpr int steps[] = {3, 8, 12, 17, 22, 27, 32, 38, 43, 49, 55, 61, 68, 75, 83, 94, 110};
    return static_cast<int>(std::upper_bound(std::begin(steps), std::end(steps), row) - std::begin(steps));
}

// The shades that BuildSectorShades makes after Randomize(seed), drawn in
// the same order.
std::unique_ptr<Page> ExpectedShades(std::uint32_t seed)
{
    Randomize(seed);
    auto page = FilledPage(0);
    for (int row = 0; row < 128; ++row) {
        for (int column = 0; column < 256; ++column) {
            const int n = std::clamp(ShadeLevel(row) + static_cast<int>(Random(3)) - 1, 0, 15);
            page->bytes[256 * row + column] = static_cast<std::uint8_t>((column & 240) + n);
        }
    }
    return page;
}

// Stand-ins for Table3 and Table2 that tell where each byte came from.
std::uint8_t AngleByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(o * 5 + o / 320);
}
std::uint8_t DepthByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(13 + o % 105);
}

struct Rgb {
    std::uint8_t r, g, b;
};

Rgb EntryOf(const std::uint8_t* palette, int entry)
{
    return {palette[3 * entry], palette[3 * entry + 1], palette[3 * entry + 2]};
}

class SectorTunnelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadless();
        TakePages();
        Table2 = XmsAlloc(65);
        Table3 = XmsAlloc(65);
        ASSERT_NE(Table2, 0);
        ASSERT_NE(Table3, 0);
        auto page = std::make_unique<Page>();
        for (std::uint32_t o = 0; o < PageBytes; ++o) page->bytes[o] = AngleByte(o);
        PushPage(*page, PageBytes, Table3);
        for (std::uint32_t o = 0; o < PageBytes; ++o) page->bytes[o] = DepthByte(o);
        PushPage(*page, PageBytes, Table2);
    }
    void SetUp() override
    {
        PageB->bytes.fill(0xB6);
        PageC->bytes.fill(0xC7);
        PageD->bytes.fill(0xD8);
        NoSound = true;
        SetTimerRate(45);
        SetTicks(0);
        Randomize(11);
    }
    void TearDown() override { NoSound = false; }
};

TEST_F(SectorTunnelTest, ShadeTableTakesTheSectorFromTheColumnAndANoisyShadeFromTheRow)
{
    auto shades = FilledPage(0x5A);
    Randomize(3);
    BuildSectorShades(*shades);
    const std::uint32_t next = Random(1u << 30);

    auto expected = ExpectedShades(3);
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        ASSERT_EQ(shades->bytes[o], expected->bytes[o]) << "row " << o / 256 << " column " << o % 256;
    }
    // One draw per entry of the lit rows and none for the black ones.
    EXPECT_EQ(Random(1u << 30), next);

    // Row 0: the noise is clamped at 0, so only shades 0 and 1 appear; from
    // row 94 on the level is 16 or more and every shade is 15.
    const auto lowNibbles = [&](int row) {
        int seen[16] = {};
        for (int column = 0; column < 256; ++column)
            ++seen[(*shades)[static_cast<std::uint16_t>(256 * row + column)] & 15];
        return std::vector<int>(seen, seen + 16);
    };
    const std::vector<int> row0 = lowNibbles(0), row50 = lowNibbles(50), row94 = lowNibbles(94);
    EXPECT_GT(row0[0], 0);
    EXPECT_GT(row0[1], 0);
    EXPECT_EQ(row0[0] + row0[1], 256);
    EXPECT_EQ(row50[9] + row50[10] + row50[11], 256);
    EXPECT_GT(row50[9], 0);
    EXPECT_GT(row50[11], 0);
    EXPECT_EQ(row94[15], 256);
}

TEST_F(SectorTunnelTest, SetUpBuildsBothPalettesWithTheFirstOneReversedAndPullsTheMaps)
{
    PrepareSectorTunnel();

    // SavedPalette: group i at entries (15 - i) * 16 onward.
    const struct {
        int entry;
        Rgb saved, second;
    } entries[] = {
        {0, {0, 0, 0}, {0, 0, 0}},         {8, {60, 18, 20}, {0, 63, 31}},  // group 15 / group 0 at its base
        {50, {12, 6, 0}, {2, 12, 12}},     {56, {48, 27, 1}, {9, 51, 48}},  // blue: Round(30 sin(3 pi / 2) + 31) = 1
        {131, {10, 15, 15}, {9, 11, 22}},  {136, {28, 42, 42}, {24, 31, 61}}, {183, {14, 44, 53}, {28, 16, 49}},
        {185, {21, 51, 60}, {36, 24, 56}}, {248, {0, 63, 31}, {45, 3, 37}},  // group 0 / group 15 at its base
        {250, {16, 61, 38}, {48, 18, 42}}, {252, {32, 59, 45}, {51, 33, 47}}, {255, {56, 56, 56}, {56, 56, 56}},
    };
    for (const auto& e : entries) {
        const Rgb saved = EntryOf(SavedPalette, e.entry), second = EntryOf(SectorPalB, e.entry);
        EXPECT_TRUE(saved.r == e.saved.r && saved.g == e.saved.g && saved.b == e.saved.b)
            << "entry " << e.entry << ": " << int(saved.r) << ", " << int(saved.g) << ", " << int(saved.b);
        EXPECT_TRUE(second.r == e.second.r && second.g == e.second.g && second.b == e.second.b)
            << "entry " << e.entry << ": " << int(second.r) << ", " << int(second.g) << ", " << int(second.b);
    }
    // The display keeps the second palette until the first frame.
    std::uint8_t shown[PaletteBytes];
    ReadPalette(shown);
    EXPECT_TRUE(std::equal(shown, shown + PaletteBytes, SectorPalB));

    for (std::uint32_t o = 0; o < PictureBytes; ++o) {
        ASSERT_EQ(PageC->bytes[o], AngleByte(o)) << o;
        ASSERT_EQ(PageB->bytes[o], DepthByte(o)) << o;
    }
    for (std::uint32_t o = PictureBytes; o < PageBytes; ++o) {
        ASSERT_EQ(PageC->bytes[o], 0xC7) << o;
        ASSERT_EQ(PageB->bytes[o], 0xB6) << o;
    }
}

TEST(SectorTunnelValues, EachFromTicks)
{
    const struct {
        std::uint32_t t;
        std::int32_t a, b, c;
        std::uint8_t p;
        std::uint16_t f, brightness;
    } cases[] = {
        {0, 11, 4, -5, 0, 32, 64},
        {16, 9, 7, -7, 16, 38, 66},
        // 5 cos(pi / 3) comes out just below 2.5: 2.
        {21, 8, 7, -8, 21, 40, 64},
        // 5 cos(2 pi / 3) comes out just below -2.5: -3 (double precision
        // would give exactly -2.5 and -2).
        {42, 3, 7, -13, 42, 47, 49},
        {63, 1, 4, -15, 63, 54, 48},
        // 5 cos(5 pi / 3) is exactly 2.5 in extended precision: the even 2
        // (a half rounded away, or double precision, would give 3).
        {105, 8, 1, -8, 105, 62, 57},
        {128, 11, 4, -5, 128, 63, 64},
        {300, 2, 7, -14, 44, 16, 46},
        {384, 11, 5, -5, 128, 1, 64},
        {6540, 10, 2, -6, 140, 1, 67},
        {0xFFFFFFFFu, 11, 5, -5, 255, 32, 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SectorWaveA(c.t), c.a) << c.t;
        EXPECT_EQ(SectorWaveB(c.t), c.b) << c.t;
        EXPECT_EQ(SectorDepthShift(c.t), c.c) << c.t;
        EXPECT_EQ(SectorWaveTurn(c.t), c.p) << c.t;
        EXPECT_EQ(SectorBlendWeight(c.t), c.f) << c.t;
        EXPECT_EQ(SectorBrightness(c.t, c.t), c.brightness) << c.t;
    }
    // The cosine and the sine of the pulse each have their own reading.
    EXPECT_EQ(SectorBrightness(0, 16), 68);
    EXPECT_EQ(SectorBrightness(63, 48), 44);
}

TEST(SectorTunnelWave, ShapeFromAAndBAndNeverBelowMinus20)
{
    const struct {
        std::int32_t a, b;
        int entries[8];  // at k = 0, 8, 16, 32, 64, 80, 200, 255
    } cases[] = {
        {11, 4, {-14, -18, -15, -3, -8, -9, -12, -15}},
        {8, 7, {-11, -17, -16, -3, -5, -10, -11, -12}},
        {3, 7, {-6, -13, -12, -3, 0, -8, -7, -7}},
        {1, 4, {-4, -9, -8, -3, -2, -6, -7, -5}},
    };
    const int ks[] = {0, 8, 16, 32, 64, 80, 200, 255};
    for (const auto& c : cases) {
        BuildSectorWave(c.a, c.b);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(WaveTable[ks[i]], c.entries[i]) << c.a << ", " << c.b << " at " << ks[i];
    }

    int lowest = 0, highest = -100;
    for (std::uint32_t t = 0; t < 126; ++t) {
        BuildSectorWave(SectorWaveA(t), SectorWaveB(t));
        lowest = std::min<int>(lowest, *std::min_element(WaveTable, WaveTable + 256));
        highest = std::max<int>(highest, *std::max_element(WaveTable, WaveTable + 256));
    }
    EXPECT_EQ(lowest, -20);
    EXPECT_EQ(highest, 0);
}

// The lookup as written: from the last offset down, the wave and the shift
// added per pixel.
void ReferenceSectors(Page& frame, const Page& angles, const Page& depths, const Page& shades, std::int32_t shift,
                      std::uint8_t turn)
{
    for (int o = static_cast<int>(PictureBytes) - 1; o >= 1; --o) {
        const auto offset = static_cast<std::uint16_t>(o);
        const std::uint8_t a = angles[offset], d = depths[offset];
        const auto row = static_cast<std::uint8_t>(d + WaveTable[static_cast<std::uint8_t>(a + turn)] + shift);
        frame[offset] = shades[static_cast<std::uint16_t>(256 * row + a)];
    }
}

TEST(SectorTunnelLookup, RowFromDepthWaveAndShiftColumnFromTheAngle)
{
    const struct {
        std::uint8_t angle, depth;
        std::int8_t wave;  // at byte (angle + turn)
        std::int32_t shift;
        std::uint8_t turn;
        int row;
    } cases[] = {
        {10, 117, -14, -5, 0, 98},  // the core
        {200, 40, -3, -15, 0, 22},     {250, 40, -7, -8, 10, 25},  // the wave is read at angle + turn
        {0, 13, -18, -5, 0, 246},  // an edge pixel: below 0 the row wraps
        {255, 13, -20, -15, 255, 234}, {77, 5, 0, -5, 0, 0},  // exactly 0 stays in row 0
    };
    const auto o = static_cast<std::uint16_t>(320 * 120 + 77);
    for (const auto& c : cases) {
        auto angles = FilledPage(0), depths = FilledPage(0), frame = FilledPage(0);
        auto shades = FilledPage(1);
        (*shades)[static_cast<std::uint16_t>(256 * c.row + c.angle)] = 99;
        (*angles)[o] = c.angle;
        (*depths)[o] = c.depth;
        std::fill(WaveTable, WaveTable + 256, 0);
        WaveTable[static_cast<std::uint8_t>(c.angle + c.turn)] = c.wave;
        DrawSectors(*frame, *angles, *depths, *shades, c.shift, c.turn);
        EXPECT_EQ((*frame)[o], 99) << "angle " << int(c.angle) << " depth " << int(c.depth);
    }
}

TEST(SectorTunnelLookup, WrappedRowsAreBlackInTheShadeTable)
{
    auto shades = FilledPage(0xEE);
    Randomize(5);
    BuildSectorShades(*shades);
    auto angles = FilledPage(0), depths = FilledPage(13), frame = FilledPage(0x33);
    for (std::uint32_t o = 0; o < PageBytes; ++o) angles->bytes[o] = static_cast<std::uint8_t>(o);
    // 13 + W + C < 0 for every pixel: rows 236 .. 255, all black.
    std::fill(WaveTable, WaveTable + 256, -3);
    DrawSectors(*frame, *angles, *depths, *shades, -15, 0);
    EXPECT_TRUE(std::all_of(frame->data() + 1, frame->data() + PictureBytes, [](auto b) { return b == 0; }));
    EXPECT_EQ((*frame)[0], 0x33);
}

TEST(SectorTunnelLookup, MatchesThePerPixelLookupAndLeavesOffsetZeroAndTheBytesBehind)
{
    auto angles = FilledPage(0), depths = FilledPage(0), shades = FilledPage(0);
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        angles->bytes[o] = static_cast<std::uint8_t>(o * 7 + o / 320);
        depths->bytes[o] = static_cast<std::uint8_t>(o * 13 + o / 256);
        shades->bytes[o] = static_cast<std::uint8_t>(o * 31 + (o >> 8) * 3 + 1);
    }
    const struct {
        std::int32_t a, b, shift;
        std::uint8_t turn;
    } frames[] = {{11, 4, -5, 0}, {8, 7, -8, 105}, {1, 4, -15, 255}, {3, 7, -13, 42}};
    for (const bool avx2 : {true, false}) {
        AllowAvx2(avx2);
        for (const auto& f : frames) {
            BuildSectorWave(f.a, f.b);
            auto got = FilledPage(0x44), expected = FilledPage(0x44);
            DrawSectors(*got, *angles, *depths, *shades, f.shift, f.turn);
            ReferenceSectors(*expected, *angles, *depths, *shades, f.shift, f.turn);
            ASSERT_TRUE(got->bytes == expected->bytes) << "turn " << int(f.turn) << " avx2 " << avx2;
            EXPECT_EQ((*got)[0], 0x44);
            EXPECT_TRUE(
                std::all_of(got->data() + PictureBytes, got->data() + PageBytes, [](auto b) { return b == 0x44; }));
        }
    }
    AllowAvx2(true);
}

TEST_F(SectorTunnelTest, FrameBlendsAndPulsesThePaletteAndDrawsFromTheMaps)
{
    PrepareSectorTunnel();
    const struct {
        std::uint32_t t;
        int entry;
        Rgb shown;
    } cases[] = {
        // f = 32, brightness 64: half of each palette, each half rounded down.
        {0, 248, {22, 32, 33}},
        {0, 8, {30, 40, 25}},
        // f = 38, brightness 66.
        {16, 248, {18, 39, 34}},
        // f = 1, brightness 67: green 62 becomes 64 and the display keeps
        // its low 6 bits, 0; entry 9's 61 becomes 63.
        {6540, 8, {0, 0, 31}},
        {6540, 9, {7, 63, 34}},
    };
    for (const auto& c : cases) {
        SetTicks(c.t);
        SectorTunnelFrame();
        const Colour shown = GetColour(static_cast<std::uint8_t>(c.entry));
        EXPECT_TRUE(shown.r == c.shown.r && shown.g == c.shown.g && shown.b == c.shown.b)
            << "T " << c.t << " entry " << c.entry << ": " << int(shown.r) << ", " << int(shown.g) << ", "
            << int(shown.b);
    }

    // T = 105: A 8, B 1, C -8, P 105.
    PageD->bytes.fill(0xD8);
    SetTicks(105);
    SectorTunnelFrame();
    BuildSectorWave(8, 1);
    auto expected = FilledPage(0xD8);
    ReferenceSectors(*expected, *PageC, *PageB, *TexPage, -8, 105);
    EXPECT_TRUE(PageD->bytes == expected->bytes);
    EXPECT_TRUE(std::equal(PageD->data() + 1, PageD->data() + PictureBytes, Screen + 1));
    // The blend's buffer holds the palette before the pulse (f = 62,
    // brightness 57): entry 248 is (1, 61, 31), shown as (0, 54, 27).
    EXPECT_EQ(SectorPalC[3 * 248], 1);
    EXPECT_EQ(SectorPalC[3 * 248 + 1], 61);
    EXPECT_EQ(GetColour(248).g, 54);
}

TEST_F(SectorTunnelTest, WithoutMusicARunShowsOneFrameAndLeavesItsWaveAndTimer)
{
    SetTimerRate(80);
    SetTicks(500);
    std::fill(Screen, Screen + ScreenBytes, 0x21);
    Randomize(9);
    const double before = ClockSeconds();
    SectorTunnel(9);
    EXPECT_EQ(std::lround((ClockSeconds() - before) * 70), 1);
    // One frame of 1/70 s at 103.17 ticks a second.
    EXPECT_EQ(Ticks(), 1u);

    auto shades = ExpectedShades(9);
    EXPECT_TRUE(TexPage->bytes == shades->bytes);
    // The frame was drawn at T = 0 and shown.
    const Colour shown = GetColour(248);
    EXPECT_TRUE(shown.r == 22 && shown.g == 32 && shown.b == 33);
    EXPECT_EQ((*PageD)[0], 0xD8);
    EXPECT_TRUE(std::equal(PageD->data() + 1, PageD->data() + PictureBytes, Screen + 1));

    // The wave of T = 0 (A 11, B 4) is what the diamond tunnel finds.
    const int ks[] = {0, 8, 16, 32, 64, 255};
    const int values[] = {-14, -18, -15, -3, -8, -15};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(WaveTable[ks[i]], values[i]) << ks[i];
    auto expected = FilledPage(0xD8);
    ReferenceSectors(*expected, *PageC, *PageB, *TexPage, -5, 0);
    EXPECT_TRUE(PageD->bytes == expected->bytes);

    // The rate stays at 45: a second later, (1 + 1/70) s of 103.17 ticks.
    SleepMilliseconds(1000);
    EXPECT_EQ(Ticks(), 104u);
}

}  // namespace
