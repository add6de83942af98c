// The diamond tunnel: the frame's values from Ticks, the wave's six shapes,
// the per-pixel texel lookup (the carry into the row, the top bit, the
// bowl's shade), the set-up's pages and palette, frames at chosen Ticks,
// the sector tunnel's wave during the first 256 ticks, the beat flashes
// with music and a run without music.
#include "parts/diamond_tunnel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "engine/texture.h"
#include "gdm/test_modules.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "part_test_support.h"
#include "parts/run_data.h"
#include "parts/sector_tunnel.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

namespace {

// Stand-ins for Table8 ... Table11 that tell where each byte came from:
// texels over all 256 values (both ramps), a bowl of 0 .. 102, angles, and
// depths of 1 .. 177 like the rippled distance map's.
std::uint8_t TexelByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(o * 7 + (o >> 8) * 13 + 5);
}
std::uint8_t BowlByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>((o * 3 + o / 320) % 103);
}
std::uint8_t AngleByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(o * 5 + o / 320);
}
std::uint8_t DepthByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(1 + o % 177);
}
// For the sector tunnel that runs before it.
std::uint8_t SectorAngleByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(o * 3 + o / 256);
}
std::uint8_t SectorDepthByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(13 + o % 105);
}

void PushPattern(std::uint16_t& handle, std::uint8_t (*byte)(std::uint32_t))
{
    if (!handle) handle = XmsAlloc(65);
    ASSERT_NE(handle, 0);
    auto page = std::make_unique<Page>();
    for (std::uint32_t o = 0; o < PageBytes; ++o) page->bytes[o] = byte(o);
    PushPage(*page, PageBytes, handle);
}

// The lookup as written: from offset 63996 down to 1, the row and the
// column put together and wrapped in 16 bits per pixel.
void ReferenceDiamonds(std::uint8_t* screen, const Page& angles, const Page& depths, const Page& bowl,
                       const Page& texture, std::uint8_t e, std::uint8_t p)
{
    for (int o = 63996; o >= 1; --o) {
        const auto offset = static_cast<std::uint16_t>(o);
        const int a = angles[offset], d = depths[offset], b = bowl[offset];
        const auto row = static_cast<std::uint8_t>(WaveTable[a] + d + p);
        const auto k = static_cast<std::uint16_t>((row * 256 + a + e) % 65536);
        const int t = texture[k];
        const int v = std::clamp(t % 128 - b / 2, 0, 127);
        screen[o] = static_cast<std::uint8_t>(v + (t & 128));
    }
}

// The wave entries at these i, worked out at 40 digits (none near a half).
constexpr int WaveAt[8] = {0, 1, 21, 64, 100, 128, 200, 255};

struct WaveCase {
    std::int32_t a;
    std::uint16_t h;
    std::uint8_t e;
    int entries[8];
};

const WaveCase WaveCases[] = {
    // h < 128: 2 A c(42.5) for A > 0, A c(16) otherwise.
    {40, 0, 100, {36, 30, -71, 72, -48, -33, -79, 36}},
    {-40, 96, 38, {-15, -8, -22, -15, 15, -15, 37, -22}},
    // 128 <= h < 256: |2 A c(42.5)|, or A c(32). T = 257: A = 1, E = 255.
    {1, 128, 255, {2, 2, 0, 0, 1, 2, 1, 2}},
    {35, 150, 229, {24, 19, 65, 66, 48, 22, 67, 24}},
    {-34, 150, 50, {-7, -10, -26, -7, 19, -7, -28, -3}},
    {-2, 255, 156, {2, 2, 0, 2, -2, 2, 2, 2}},
    // h >= 256: -|A c(32)|, or 2 A c(64).
    {33, 300, 171, {-16, -13, -33, -16, -3, -16, -10, -18}},
    {-40, 383, 1, {-80, -80, -38, 80, -19, -80, 72, -80}},
};

void ExpectWave(const WaveCase& c)
{
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(WaveTable[WaveAt[k]], c.entries[k])
            << "A " << c.a << " h " << c.h << " E " << int(c.e) << " at " << WaveAt[k];
    }
}

TEST(DiamondValues, EachFromTicks)
{
    const struct {
        std::uint32_t t;
        std::uint8_t e;
        std::uint16_t h;
        std::int32_t a;
        std::uint8_t p;
    } cases[] = {
        {0, 100, 0, 0, 0},         {1, 100, 0, 1, 1},          {64, 92, 32, 40, 64},
        {128, 70, 64, 0, 128},  // A = 0 at every multiple of 128
        {192, 38, 96, -40, 192},   {255, 0, 127, -1, 255},  // 100 cos(pi / 2): 0
        {256, 255, 128, 0, 0},  // -0.6 rounds to -1: byte 255
        {257, 255, 128, 1, 1},  // the first wave: shape 2
        {510, 156, 255, -2, 254},  // -100
        {512, 156, 256, 0, 0},  // shape 3
        {767, 1, 383, -1, 255},    {768, 2, 0, 0, 0},  // shape 1 again
        {1020, 100, 126, -4, 252}, {100000, 97, 80, -28, 160}, {0xFFFFFFFFu, 0, 127, -1, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DiamondSwing(c.t), c.e) << c.t;
        EXPECT_EQ(DiamondWavePhase(c.t), c.h) << c.t;
        EXPECT_EQ(DiamondWaveAmplitude(c.t), c.a) << c.t;
        EXPECT_EQ(DiamondStream(c.t), c.p) << c.t;
    }
}

TEST(DiamondWave, ShapeByPhaseAndTheAmplitudesSign)
{
    for (const auto& c : WaveCases) {
        std::fill(WaveTable, WaveTable + 256, 99);
        BuildDiamondWave(c.a, c.h, c.e);
        ExpectWave(c);
    }
    // Every shape stays within -80 .. 80; the second is never negative for
    // A > 0 and the third never positive.
    for (std::int32_t a = -40; a <= 40; ++a) {
        for (const std::uint16_t h : {0, 200, 383}) {
            for (const std::uint8_t e : {0, 77, 255}) {
                BuildDiamondWave(a, h, e);
                const int lowest = *std::min_element(WaveTable, WaveTable + 256);
                const int highest = *std::max_element(WaveTable, WaveTable + 256);
                ASSERT_GE(lowest, -80);
                ASSERT_LE(highest, 80);
                if (a > 0 && h == 200) {
                    ASSERT_GE(lowest, 0) << a;
                }
                if (a > 0 && h == 383) {
                    ASSERT_LE(highest, 0) << a;
                }
            }
        }
    }
}

TEST(DiamondWave, ZeroAmplitudeTakesTheSecondColumnAndGivesAFlatWave)
{
    // T = 384, 640 and 896 are multiples of 128 in each of the three shapes.
    for (const std::uint32_t t : {384u, 640u, 896u}) {
        ASSERT_EQ(DiamondWaveAmplitude(t), 0) << t;
        std::fill(WaveTable, WaveTable + 256, 99);
        BuildDiamondWave(DiamondWaveAmplitude(t), DiamondWavePhase(t), DiamondSwing(t));
        EXPECT_TRUE(std::all_of(WaveTable, WaveTable + 256, [](auto w) { return w == 0; })) << t;
    }
}

TEST(DiamondWave, SameBytesAsEvaluatingEachCosineInTheFrame)
{
    const auto direct = [](std::int32_t a, std::uint16_t h, std::uint8_t e, int i) {
        const auto c = [&](long double k) { return std::cos(Pi * (e + i) / k); };
        long double v;
        if (h < 128) {
            v = a > 0 ? 2 * a * c(42.5L) : a * c(16);
        } else if (h < 256) {
            v = a > 0 ? std::fabs(2 * a * c(42.5L)) : a * c(32);
        } else {
            v = a > 0 ? -std::fabs(a * c(32)) : 2 * a * c(64);
        }
        return static_cast<std::int8_t>(static_cast<std::uint8_t>(Round(v)));
    };
    for (std::int32_t a = -40; a <= 40; ++a) {
        for (const std::uint16_t h : {0, 128, 256}) {
            for (const std::uint8_t e : {0, 1, 100, 156, 255}) {
                BuildDiamondWave(a, h, e);
                for (int i = 0; i < 256; ++i) ASSERT_EQ(WaveTable[i], direct(a, h, e, i)) << a << " " << h << " " << i;
            }
        }
    }
}

TEST(DiamondLookup, RowColumnAndShadeOfOnePixel)
{
    const struct {
        const char* what;
        std::uint8_t angle, depth, bowl;
        std::int8_t wave;  // at the angle
        std::uint8_t e, p;
        int row, column;  // where the texel is read
        std::uint8_t texel, shown;
    } cases[] = {
        {"plain", 10, 50, 0, 5, 0, 3, 58, 10, 77, 77},
        {"the column wraps and carries into the row", 200, 50, 0, 5, 100, 3, 59, 44, 77, 77},
        {"a negative wave wraps the row", 0, 10, 0, -80, 0, 0, 186, 0, 77, 77},
        {"row 255 plus the carry is row 0", 255, 0, 0, 0, 1, 255, 0, 0, 77, 77},
        {"the stream wraps the row", 30, 177, 0, 80, 0, 255, 0, 30, 77, 77},
        {"the bowl halves", 5, 20, 101, 0, 0, 0, 20, 5, 60, 10},
        {"the shade stops at 0", 5, 20, 102, 0, 0, 0, 20, 5, 50, 0},
        {"the red ramp keeps its top bit", 5, 20, 102, 0, 0, 0, 20, 5, 200, 149},
        {"the red ramp's black", 5, 20, 102, 0, 0, 0, 20, 5, 130, 128},
        {"the brightest green", 5, 20, 0, 0, 0, 0, 20, 5, 127, 127},
        {"the brightest red", 5, 20, 1, 0, 0, 0, 20, 5, 255, 255},
    };
    const std::uint32_t o = 320 * 120 + 77;
    auto angles = FilledPage(0), depths = FilledPage(0), bowl = FilledPage(0);
    for (const auto& c : cases) {
        auto texture = FilledPage(1);
        (*texture)[static_cast<std::uint16_t>(256 * c.row + c.column)] = c.texel;
        angles->bytes.fill(0);
        (*angles)[o] = c.angle;
        (*depths)[o] = c.depth;
        (*bowl)[o] = c.bowl;
        std::fill(WaveTable, WaveTable + 256, 0);
        WaveTable[c.angle] = c.wave;
        std::vector<std::uint8_t> screen(ScreenBytes, 0x5A);
        DrawDiamonds(screen.data(), *angles, *depths, *bowl, *texture, c.e, c.p);
        EXPECT_EQ(screen[o], c.shown) << c.what;
    }
}

TEST(DiamondLookup, MatchesThePerPixelLookupAndLeavesTheFirstAndTheLastThreeBytes)
{
    auto angles = FilledPage(0), depths = FilledPage(0), bowl = FilledPage(0), texture = FilledPage(0);
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        angles->bytes[o] = AngleByte(o);
        depths->bytes[o] = DepthByte(o);
        bowl->bytes[o] = BowlByte(o);
        texture->bytes[o] = TexelByte(o);
    }
    for (const auto& c : WaveCases) {
        BuildDiamondWave(c.a, c.h, c.e);
        const auto p = static_cast<std::uint8_t>(c.h * 3);
        std::vector<std::uint8_t> got(ScreenBytes, 0x5A), expected(ScreenBytes, 0x5A);
        ReferenceDiamonds(expected.data(), *angles, *depths, *bowl, *texture, c.e, p);
        AllowAvx2(false);
        DrawDiamonds(got.data(), *angles, *depths, *bowl, *texture, c.e, p);
        ASSERT_EQ(got, expected) << "A " << c.a << " h " << c.h << " without AVX2";
        AllowAvx2(true);
        AllowAvx512Vbmi(false);
        DrawDiamonds(got.data(), *angles, *depths, *bowl, *texture, c.e, p);
        ASSERT_EQ(got, expected) << "A " << c.a << " h " << c.h << " with AVX2";
        AllowAvx512Vbmi(true);
        DrawDiamonds(got.data(), *angles, *depths, *bowl, *texture, c.e, p);
        ASSERT_EQ(got, expected) << "A " << c.a << " h " << c.h;
        EXPECT_EQ(got[0], 0x5A);
        EXPECT_TRUE(std::all_of(got.begin() + 63997, got.end(), [](auto b) { return b == 0x5A; }));
        // Both ramps appear and the darkest shade too.
        EXPECT_TRUE(std::any_of(got.begin() + 1, got.begin() + 63997, [](auto b) { return b == 0; }));
        EXPECT_TRUE(std::any_of(got.begin() + 1, got.begin() + 63997, [](auto b) { return b == 128; }));
        EXPECT_TRUE(std::any_of(got.begin() + 1, got.begin() + 63997, [](auto b) { return b > 200; }));
    }
}

class DiamondTunnelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadless();
        TakePages();
        BuildRowOffsets(RowOffset, 320);
        PushPattern(Table8, TexelByte);
        PushPattern(Table9, BowlByte);
        PushPattern(Table10, AngleByte);
        PushPattern(Table11, DepthByte);
    }
    void SetUp() override
    {
        PageA->bytes.fill(0xA5);
        PageB->bytes.fill(0xB6);
        PageC->bytes.fill(0xC7);
        PageD->bytes.fill(0xD8);
        TexPage->bytes.fill(0xE9);
        std::fill(Screen, Screen + ScreenBytes, 0x21);
        NoSound = true;
    }
    void TearDown() override { NoSound = false; }

    // What a frame at these values shows with the current WaveTable.
    static std::vector<std::uint8_t> Expected(std::uint8_t e, std::uint8_t p)
    {
        std::vector<std::uint8_t> screen(Screen, Screen + ScreenBytes);
        ReferenceDiamonds(screen.data(), *PageC, *PageB, *PageA, *TexPage, e, p);
        return screen;
    }
    static bool ScreenIs(const std::vector<std::uint8_t>& expected)
    {
        return std::equal(expected.begin(), expected.end(), Screen);
    }
};

TEST_F(DiamondTunnelTest, SetUpPullsTheFourTablesClearsPageDAndReadsTheGreenAndRedRamps)
{
    SetTimerRate(10);
    SetTicks(1000);
    SetColour(128, 9, 9, 9);
    SetUpDiamondTunnel();
    EXPECT_EQ(Ticks(), 0u);

    for (std::uint32_t o = 0; o < PageBytes; ++o) ASSERT_EQ(TexPage->bytes[o], TexelByte(o)) << o;
    for (std::uint32_t o = 0; o < PictureBytes; ++o) {
        ASSERT_EQ(PageA->bytes[o], BowlByte(o)) << o;
        ASSERT_EQ(PageC->bytes[o], AngleByte(o)) << o;
        ASSERT_EQ(PageB->bytes[o], DepthByte(o)) << o;
        ASSERT_EQ(PageD->bytes[o], 0) << o;
    }
    // The three maps are pulled with 64000 bytes: the rest keeps its bytes.
    for (std::uint32_t o = PictureBytes; o < PageBytes; ++o) {
        ASSERT_EQ(PageA->bytes[o], 0xA5) << o;
        ASSERT_EQ(PageB->bytes[o], 0xB6) << o;
        ASSERT_EQ(PageC->bytes[o], 0xC7) << o;
        ASSERT_EQ(PageD->bytes[o], 0xD8) << o;
    }

    ExpectSavedEntries({
        {0, 0, 0, 0},
        {1, 0, 0, 0},
        {10, 5, 6, 5},
        {64, 32, 38, 32},
        {127, 63, 63, 63},
        {128, 0, 0, 0},
        {138, 6, 5, 5},
        {192, 38, 32, 32},
        {255, 63, 63, 63},
    });
    // 116.07 ticks a second.
    for (int frame = 0; frame < 70; ++frame) AdvanceVirtualClock();
    EXPECT_EQ(Ticks(), 116u);
}

TEST_F(DiamondTunnelTest, FramesAtChosenTicksKeepTheWaveUntil256AndThenBuildIt)
{
    SetUpDiamondTunnel();
    std::int8_t inherited[256];
    for (int i = 0; i < 256; ++i) inherited[i] = static_cast<std::int8_t>(i % 41 - 20);
    std::copy(inherited, inherited + 256, WaveTable);

    const struct {
        std::uint32_t t;
        std::uint8_t e, p;
    } kept[] = {{0, 100, 0}, {128, 70, 128}, {255, 0, 255}, {256, 255, 0}};
    for (const auto& c : kept) {
        SetTicks(c.t);
        const std::vector<std::uint8_t> expected = Expected(c.e, c.p);
        DiamondTunnelFrame();
        ASSERT_TRUE(std::equal(inherited, inherited + 256, WaveTable)) << "T " << c.t;
        EXPECT_TRUE(ScreenIs(expected)) << "T " << c.t;
        // Without music the row is 0: no flash.
        for (int entry : {64, 192, 255}) {
            const Colour shown = GetColour(static_cast<std::uint8_t>(entry));
            EXPECT_EQ(shown.g, SavedPalette[3 * entry + 1]) << entry;
        }
    }
    EXPECT_EQ(Screen[0], 0x21);
    EXPECT_TRUE(std::all_of(Screen + 63997, Screen + ScreenBytes, [](auto b) { return b == 0x21; }));

    // From T = 257 on every frame builds its own wave.
    const struct {
        std::uint32_t t;
        const WaveCase& wave;
        std::uint8_t p;
    } built[] = {{257, WaveCases[2], 1}, {600, WaveCases[6], 88}};
    for (const auto& c : built) {
        SetTicks(c.t);
        std::copy(inherited, inherited + 256, WaveTable);
        DiamondTunnelFrame();
        ExpectWave(c.wave);
        EXPECT_TRUE(ScreenIs(Expected(c.wave.e, c.p))) << "T " << c.t;
    }
    EXPECT_TRUE(std::all_of(PageD->data(), PageD->data() + PictureBytes, [](auto b) { return b == 0; }));
}

TEST_F(DiamondTunnelTest, AfterTheSectorTunnelItsFirst256TicksUseTheSectorTunnelsWave)
{
    PushPattern(Table2, SectorDepthByte);
    PushPattern(Table3, SectorAngleByte);
    Randomize(4);
    SectorTunnel(9);
    // The sector tunnel's frame at T = 0 (A 11, B 4) left its wave.
    const int ks[] = {0, 8, 16, 32, 64, 255};
    const int values[] = {-14, -18, -15, -3, -8, -15};
    for (int i = 0; i < 6; ++i) ASSERT_EQ(WaveTable[ks[i]], values[i]) << ks[i];
    std::int8_t sectorWave[256];
    std::copy(WaveTable, WaveTable + 256, sectorWave);
    const std::vector<std::uint8_t> sectorScreen(Screen, Screen + ScreenBytes);

    SetTimerRate(80);
    SetTicks(500);
    DiamondTunnel(23);
    // One frame of 1/70 s at 116.07 ticks a second.
    EXPECT_EQ(Ticks(), 1u);
    ASSERT_TRUE(std::equal(sectorWave, sectorWave + 256, WaveTable));
    // Drawn at T = 0 over what the sector tunnel showed.
    std::vector<std::uint8_t> expected = sectorScreen;
    ReferenceDiamonds(expected.data(), *PageC, *PageB, *PageA, *TexPage, 100, 0);
    EXPECT_TRUE(ScreenIs(expected));
    EXPECT_EQ(Screen[0], sectorScreen[0]);
    EXPECT_TRUE(std::equal(Screen + 63997, Screen + ScreenBytes, sectorScreen.begin() + 63997));
    // A different wave would have drawn a different picture.
    std::fill(WaveTable, WaveTable + 256, 0);
    std::vector<std::uint8_t> flat = sectorScreen;
    ReferenceDiamonds(flat.data(), *PageC, *PageB, *PageA, *TexPage, 100, 0);
    EXPECT_FALSE(flat == expected);
    std::copy(sectorWave, sectorWave + 256, WaveTable);

    // Still the sector tunnel's at T = 256; the diamond tunnel's own at 257.
    SetTicks(256);
    DiamondTunnelFrame();
    EXPECT_TRUE(std::equal(sectorWave, sectorWave + 256, WaveTable));
    SetTicks(257);
    DiamondTunnelFrame();
    ExpectWave(WaveCases[2]);

    // It leaves the ramps in SavedPalette, PageD cleared, the tables pulled.
    EXPECT_EQ(SavedPalette[3 * 64 + 1], 38);
    EXPECT_EQ(SavedPalette[3 * 192], 38);
    EXPECT_TRUE(std::all_of(PageD->data(), PageD->data() + PictureBytes, [](auto b) { return b == 0; }));
    EXPECT_EQ(TexPage->bytes[12345], TexelByte(12345));
}

TEST(DiamondTunnelMusic, FlashesOnTheFourAccentRowsOfAPattern)
{
    StartHeadless();
    TakePages();
    for (Page* page : {PageA, PageB, PageC, PageD, TexPage}) page->bytes.fill(40);
    RampGreen(0);
    RampRed(128);
    ReadPalette(SavedPalette);

    std::string dir;
    ASSERT_NO_FATAL_FAILURE(MakeTempDir("diamond-music", dir));
    ASSERT_NO_FATAL_FAILURE(StartFixtureMusic());

    // The value added on each row, read from the green ramp's black entry.
    std::map<int, int> added;
    int flashFrames = 0, frames = 0;
    while (ClockSeconds() < FixturePatternSeconds) {
        SetTicks(0);
        const std::uint32_t callsBefore = KitCallCount();
        DiamondTunnelFrame();
        // The row once for the flash; never the order.
        ASSERT_EQ(KitCallCount() - callsBefore, 1u);
        const std::uint8_t row = MusicRow();
        const Colour black = GetColour(1), redBlack = GetColour(128), green = GetColour(64), red = GetColour(192);
        const int add = black.g;
        // All 256 entries get the same value, held to 63: green entry 64 is
        // (32, 38, 32), red entry 192 (38, 32, 32).
        ASSERT_TRUE(black.r == add && black.b == add && redBlack.r == add && redBlack.g == add) << "row " << int(row);
        ASSERT_EQ(green.r, std::min(63, 32 + add)) << "row " << int(row);
        ASSERT_EQ(green.g, std::min(63, 38 + add)) << "row " << int(row);
        ASSERT_EQ(red.r, std::min(63, 38 + add)) << "row " << int(row);
        ASSERT_EQ(red.b, std::min(63, 32 + add)) << "row " << int(row);
        const auto [at, fresh] = added.emplace(row, add);
        ASSERT_EQ(at->second, add) << "row " << int(row) << " changed within the row";
        flashFrames += add > 0;
        ++frames;
        AdvanceVirtualClock();
    }
    ASSERT_EQ(added.size(), 64u);
    const struct {
        int row, add;
    } rows[] = {{0, 0},  {3, 0},  {4, 63},  {5, 59},  {15, 19}, {16, 0}, {17, 59}, {31, 3},
                {32, 0}, {39, 0}, {40, 63}, {47, 35}, {48, 0},  {52, 0}, {53, 59}, {63, 19}};
    for (const auto& r : rows) EXPECT_EQ(added[r.row], r.add) << "row " << r.row;
    // Four flashes a pattern, each starting on an accent row after a dark one.
    std::set<int> starts;
    for (int row = 1; row < 64; ++row) {
        if (added[row] > 0 && added[row - 1] == 0) starts.insert(row);
    }
    EXPECT_EQ(starts, (std::set<int>{4, 17, 40, 53}));
    EXPECT_GT(flashFrames, frames / 2);
    StopFixtureMusic();
    rmdir(dir.c_str());
}

}  // namespace
