// The voxel landscape: the column steps, the beat flash, the camera and the
// bank from Ticks, the ray march (occlusion, the fade, the lakes, the bank,
// the direction), the glyph mask, the set-up's pages and palette, whole
// frames with and without music, and what PageB holds afterwards.
#include "parts/voxel_landscape.h"
#include "parts/beat_flash.h"
#include "parts/glyph_mask.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gdm/test_modules.h"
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
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"
#include "title_frames.h"

namespace {

// The engine's sine table and the integer sines that the precalculation
// makes from it.
void MakeSines()
{
    InitEngine();
    for (int i = 0; i < 2048; ++i) {
        SinInt[i] = static_cast<std::int16_t>(Round(128.0L * SinTable[i]));
        CosInt[i] = static_cast<std::int16_t>(Round(128.0L * SinTable[(i + 512) % 2048]));
    }
}

std::unique_ptr<Page> MapPage(const std::function<std::uint8_t(int u, int v)>& f)
{
    auto page = std::make_unique<Page>();
    for (int v = 0; v < 256; ++v) {
        for (int u = 0; u < 256; ++u) page->bytes[static_cast<std::size_t>(256 * v + u)] = f(u, v);
    }
    return page;
}

std::uint8_t At(const Page& frame, int row, int column)
{
    return frame[static_cast<std::uint16_t>(320 * row + column)];
}

// The march as the effect describes it, sample by sample, for comparing
// whole frames with the one that the effect draws.
void PlainMarch(Page& frame, const Page& heights, const Page& colours, const LandscapeView& view,
                const std::int16_t* bank)
{
    for (int x = 0; x <= 319; ++x) {
        int d = (2 * (x - 159) + view.direction) % 2048;
        if (d < 0) d += 2048;
        const std::int16_t dx = SinInt[d], dy = CosInt[d];
        std::uint16_t px = static_cast<std::uint16_t>(view.column + 8 * dx);
        std::uint16_t py = static_cast<std::uint16_t>(view.row + 8 * dy);
        std::int16_t dist = 1, top = 0;
        for (int s = 1; s <= 169; ++s) {
            dist = static_cast<std::int16_t>(dist + ColumnStep[x]);
            px = static_cast<std::uint16_t>(px + dx);
            py = static_cast<std::uint16_t>(py + dy);
            const int u = (px >> 7) % 256, v = (py >> 7) % 256;
            const int h = heights[static_cast<std::uint16_t>(v * 256 + u)];
            auto y =
                static_cast<std::int16_t>(((h - view.height + 2 * (dist >> 6)) * 32) / ((dist >> 7) + 10) + bank[x]);
            if (y > top) {
                int colour = colours[static_cast<std::uint16_t>(v * 256 + u)];
                y = std::min<std::int16_t>(y, 199);
                if (170 - s < 64) {
                    colour = colour < 128 ? (colour * (170 - s)) >> 6 : (((colour - 128) * (170 - s)) >> 6) + 128;
                }
                for (int row = 199 - top; row >= 200 - y; --row) {
                    frame[static_cast<std::uint16_t>(320 * row + x)] = static_cast<std::uint8_t>(colour);
                }
                top = y;
            }
        }
    }
}

const std::int16_t NoBank[320] = {};

// The march's paths, each allowed alone: where the processor lacks one, the
// next below it runs in its place.
enum class Path { Avx512, Avx2, Sse2 };
constexpr Path Paths[] = {Path::Avx512, Path::Avx2, Path::Sse2};

void Choose(Path path)
{
    AllowAvx2(path != Path::Sse2);
    AllowAvx512Vbmi(path == Path::Avx512);
}

void AllowAll()
{
    AllowAvx2(true);
    AllowAvx512Vbmi(true);
}

class VoxelMarchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadless();
        MakeSines();
        BuildRowOffsets(RowOffset, 320);
        BuildColumnSteps();
    }
    // Frames start with a byte that the march never writes, so that what it
    // leaves alone shows.
    std::unique_ptr<Page> frame = FilledPage(0xEE);
};

TEST_F(VoxelMarchTest, ColumnStepsAre64InTheMiddleAndSymmetric)
{
    EXPECT_EQ(ColumnStep[159], 64);
    EXPECT_EQ(ColumnStep[0], 48);
    EXPECT_EQ(ColumnStep[319], 47);
    EXPECT_EQ(ColumnStep[158], 64);
    EXPECT_EQ(ColumnStep[160], 64);
    for (int k = 1; k <= 159; ++k) ASSERT_EQ(ColumnStep[159 - k], ColumnStep[159 + k]) << k;
    EXPECT_EQ(*std::min_element(ColumnStep, ColumnStep + 320), 47);
}

// Heights of 255 under a camera at 75: the first sample of every column is
// at least row 199 and fills the column up to row 1 with the colour of the
// cell that it hit; later samples draw nothing. Row 0 is never drawn.
TEST_F(VoxelMarchTest, FirstSampleAtRow199OrMoreFillsTheColumnUpToRow1)
{
    auto heights = FilledPage(255);
    auto colours = MapPage([](int u, int v) { return static_cast<std::uint8_t>(u * 5 + v * 17); });
    const struct {
        std::uint16_t direction;
        int x;
        int u, v;  // the first cell of the ray
    } cases[] = {
        {0, 0, 24, 5},
        {0, 159, 32, 9},
        {0, 319, 39, 4},
        // d = 1682, 2000 and (320 + 2000) mod 2048 = 272.
        {2000, 0, 23, 3},
        {2000, 159, 30, 8},
        {2000, 319, 38, 6},
    };
    for (const auto& c : cases) {
        frame = FilledPage(0xEE);
        MarchColumns(*frame, *heights, *colours, {75, c.direction, 4096, 0}, NoBank);
        const auto colour = static_cast<std::uint8_t>(c.u * 5 + c.v * 17);
        EXPECT_EQ(At(*frame, 0, c.x), 0xEE) << "direction " << c.direction << " column " << c.x;
        for (int row = 1; row <= 199; ++row) {
            ASSERT_EQ(At(*frame, row, c.x), colour)
                << "direction " << c.direction << " column " << c.x << " row " << row;
        }
    }
    EXPECT_TRUE(std::all_of(frame->data() + PictureBytes, frame->data() + PageBytes, [](auto b) { return b == 0xEE; }));
}

// Flat terrain at the camera's height: the column rises toward the horizon
// a few rows per step near the viewer and one row every few steps far off;
// the last 63 steps fade. Lakes stay in the blue half.
TEST_F(VoxelMarchTest, FlatTerrainRisesToRow85AndFadesInItsHalfOfThePalette)
{
    auto heights = FilledPage(105);
    const struct {
        std::uint8_t colour;
        std::uint8_t step109, step117, step155, step169;  // rows 91, 90, 86, 85
    } cases[] = {
        {100, 95, 82, 23, 1},  // land: colour (170 - s) / 64
        {200, 196, 187, 144, 129},  // lake: 128 + (colour - 128) (170 - s) / 64
        {128, 128, 128, 128, 128},
        {255, 249, 233, 157, 129},
    };
    for (const auto& c : cases) {
        frame = FilledPage(0xEE);
        MarchColumns(*frame, *heights, *FilledPage(c.colour), {105, 0, 4096, 0}, NoBank);
        // Steps 1 .. 103 reach row 92 unfaded; steps 104 .. 108 stay at
        // y = 108 and draw nothing, though 107 and 108 would fade.
        for (int row = 92; row <= 199; ++row) ASSERT_EQ(At(*frame, row, 159), c.colour) << row;
        EXPECT_EQ(At(*frame, 91, 159), c.step109) << int(c.colour);
        EXPECT_EQ(At(*frame, 90, 159), c.step117) << int(c.colour);
        EXPECT_EQ(At(*frame, 86, 159), c.step155) << int(c.colour);
        EXPECT_EQ(At(*frame, 85, 159), c.step169) << int(c.colour);
        for (int row = 0; row <= 84; ++row) ASSERT_EQ(At(*frame, row, 159), 0xEE) << row;
    }
}

TEST_F(VoxelMarchTest, BankShiftsEveryRowOfItsColumn)
{
    auto heights = FilledPage(105), colours = FilledPage(100);
    std::int16_t bank[320] = {};
    bank[159] = 10;
    bank[160] = -20;
    MarchColumns(*frame, *heights, *colours, {105, 0, 4096, 0}, bank);
    // Up 10: the first step reaches row 184 and the horizon is row 75.
    EXPECT_EQ(At(*frame, 184, 159), 100);
    EXPECT_EQ(At(*frame, 75, 159), 1);
    EXPECT_EQ(At(*frame, 74, 159), 0xEE);
    // Down 20: the first three steps stay below row 199; the horizon is 105.
    EXPECT_EQ(At(*frame, 199, 160), 100);
    EXPECT_EQ(At(*frame, 105, 160), 1);
    EXPECT_EQ(At(*frame, 104, 160), 0xEE);
}

// A far ridge (one map row of height 255) over low ground: it covers the
// rows up to 31 with its faded colour and hides everything behind it.
TEST_F(VoxelMarchTest, FarRidgeHidesTheGroundBehindIt)
{
    auto heights = MapPage([](int, int v) -> std::uint8_t { return v == 158 ? 255 : 15; });
    auto colours = MapPage([](int, int v) -> std::uint8_t { return v == 158 ? 200 : 60; });
    MarchColumns(*frame, *heights, *colours, {105, 0, 4096, 0}, NoBank);
    // Step 150 meets the ridge: 128 + (72 * 20) / 64.
    for (int row = 31; row <= 120; ++row) ASSERT_EQ(At(*frame, row, 159), 150) << row;
    // Step 149, the ground in front: (60 * 21) / 64.
    EXPECT_EQ(At(*frame, 121, 159), 19);
    for (int row = 0; row <= 30; ++row) ASSERT_EQ(At(*frame, row, 159), 0xEE) << row;
    // Close by the ground is below the camera: the first rows come at step 46.
    EXPECT_EQ(At(*frame, 199, 159), 60);
}

// Random heights and colours, every view, wrapping positions, a steep bank
// and a random one: the frame is the sample-by-sample march, byte for byte.
TEST_F(VoxelMarchTest, WholeFramesMatchTheSampleBySampleMarch)
{
    Randomize(5);
    auto heights = MapPage([](int, int) { return static_cast<std::uint8_t>(Random(256)); });
    auto colours = MapPage([](int, int) { return static_cast<std::uint8_t>(Random(256)); });
    auto smooth = MapPage([](int u, int v) { return static_cast<std::uint8_t>(15 + (u * v) % 121); });
    std::int16_t bank[320];
    std::int16_t jagged[320];
    for (int x = 0; x < 320; ++x) {
        bank[x] = static_cast<std::int16_t>((x - 159) / 8);
        jagged[x] = static_cast<std::int16_t>(static_cast<int>(Random(41)) - 20);
    }
    const LandscapeView views[] = {
        {105, 0, 4096, 0},
        {75, 2047, 65485, 65408},
        {135, 1024, 61440, 32768},
        {90, 333, 12345, 54321},
    };
    auto full = FilledPage(0xFF), empty = FilledPage(0);
    // The march as the program runs it on each path, and its plain form.
    for (const Path path : Paths) {
        Choose(path);
        for (auto* march : {&MarchColumns, &MarchColumnsPlain}) {
            for (const Page* map : {heights.get(), smooth.get(), full.get(), empty.get()}) {
                for (const LandscapeView& view : views) {
                    for (const std::int16_t* b :
                         {NoBank, static_cast<const std::int16_t*>(bank), static_cast<const std::int16_t*>(jagged)}) {
                        auto expected = FilledPage(0xEE);
                        PlainMarch(*expected, *map, *colours, view, b);
                        frame = FilledPage(0xEE);
                        march(*frame, *map, *colours, view, b);
                        ASSERT_EQ(frame->bytes, expected->bytes)
                            << "height " << view.height << " direction " << view.direction << " plain "
                            << (march == &MarchColumnsPlain) << " path " << static_cast<int>(path);
                    }
                }
            }
        }
    }
    AllowAll();
}

// Camera heights far outside the flight's, where the quotients leave 16
// bits: the columns fill at once or never, as in the plain form; and banks
// of +-20 on neighbouring columns.
TEST_F(VoxelMarchTest, ExtremeHeightsAndBanksGiveThePlainFormsBytes)
{
    Randomize(9);
    auto heights = MapPage([](int, int) { return static_cast<std::uint8_t>(Random(256)); });
    auto colours = MapPage([](int, int) { return static_cast<std::uint8_t>(Random(256)); });
    std::int16_t bank[320];
    for (int x = 0; x < 320; ++x) bank[x] = static_cast<std::int16_t>(x % 2 == 0 ? 20 : -20);
    for (const std::int16_t height :
         {std::int16_t{-32768}, std::int16_t{-300}, std::int16_t{0}, std::int16_t{300}, std::int16_t{32767}}) {
        auto expected = FilledPage(0xEE);
        MarchColumnsPlain(*expected, *heights, *colours, {height, 700, 100, 200}, bank);
        for (const Path path : Paths) {
            Choose(path);
            frame = FilledPage(0xEE);
            MarchColumns(*frame, *heights, *colours, {height, 700, 100, 200}, bank);
            ASSERT_EQ(frame->bytes, expected->bytes) << "height " << height << " path " << static_cast<int>(path);
        }
    }
    AllowAll();
}

TEST(VoxelValues, BeatFlashFadesBy4ARowFromRows4_17_40And53)
{
    for (int row = 0; row <= 63; ++row) {
        int expected = 0;
        if (row >= 4 && row <= 15) expected = 63 - 4 * (row - 4);
        if (row >= 17 && row <= 31) expected = 63 - 4 * (row - 16);
        if (row >= 40 && row <= 47) expected = 63 - 4 * (row - 40);
        if (row >= 53 && row <= 63) expected = 63 - 4 * (row - 52);
        EXPECT_EQ(BeatFlashAdd(static_cast<std::uint8_t>(row)), expected) << "row " << row;
    }
}

TEST(VoxelValues, CameraFromTicks)
{
    InitEngine();
    const struct {
        std::uint32_t t;
        std::int16_t height;
        std::uint16_t direction, column, row;
    } cases[] = {
        {0, 105, 0, 4096, 0},
        {1, 104, 3, 4095, 128},
        {64, 75, 192, 65485, 8192},  // cu = -51
        {127, 104, 381, 61440, 16256},  // cu = -4096
        {192, 135, 576, 152, 24576},
        {511, 106, 1533, 4085, 65408},
        {512, 105, 1536, 4076, 0},  // the row wraps
        {10923, 131, 1, 4095, 21888},  // 3 T = 32769
        {11000, 111, 232, 64098, 31744},
        {100000, 126, 992, 64290, 20480},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CameraHeight(c.t), c.height) << c.t;
        EXPECT_EQ(ViewDirection(c.t), c.direction) << c.t;
        EXPECT_EQ(CameraColumn(c.t), c.column) << c.t;
        EXPECT_EQ(CameraRow(c.t), c.row) << c.t;
    }
}

// The bank and the camera height round products of a sine and a small
// integer, exact in double as in long double: the same values as the
// extended-precision forms for every tick they tell apart and every column.
TEST(VoxelValues, BankAndHeightAreTheirExtendedPrecisionValues)
{
    InitEngine();
    for (std::uint32_t t = 0; t < 256; ++t) {
        EXPECT_EQ(CameraHeight(t), Round(30.0L * SinTable[(8 * t + 1024) % 2048] + 5) + 100) << t;
        EXPECT_EQ(CameraHeight(t + 256), CameraHeight(t)) << t;
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(BankRows(x, t), Round((x - 159) * static_cast<long double>(SinTable[8 * t % 2048])) >> 3)
                << t << " column " << x;
        }
    }
}

TEST(VoxelValues, BankRoundsDownAndRollsEvery256Ticks)
{
    InitEngine();
    const int columns[] = {0, 150, 151, 158, 159, 160, 167, 168, 319};
    const struct {
        std::uint32_t t;
        std::int16_t rows[9];
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {32, {-14, -1, -1, -1, 0, 0, 0, 0, 14}},
        {64, {-20, -2, -1, -1, 0, 0, 1, 1, 20}},
        {192, {19, 1, 1, 0, 0, -1, -1, -2, -20}},
        {256 + 64, {-20, -2, -1, -1, 0, 0, 1, 1, 20}},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < 9; ++k) EXPECT_EQ(BankRows(columns[k], c.t), c.rows[k]) << c.t << " column " << columns[k];
    }
    SetTicks(64);
    BuildBank();
    for (int x = 0; x < 320; ++x) ASSERT_EQ(ColumnBank[x], BankRows(x, 64)) << x;
}

TEST(VoxelGlyphMask, NonZeroBytesFrom1To64000Become127ThenTheBlur)
{
    auto page = FilledPage(0);
    page->bytes[0] = 5;
    page->bytes[64000] = 3;
    page->bytes[64001] = 9;
    // A solid 7 x 7 block of 200 and a lone 1.
    auto block = [](Page& p, std::uint8_t value) {
        for (int row = 50; row < 57; ++row) {
            for (int column = 100; column < 107; ++column)
                p.bytes[static_cast<std::size_t>(320 * row + column)] = value;
        }
    };
    block(*page, 200);
    page->bytes[320 * 20 + 20] = 1;
    MakeGlyphMask(*page);
    EXPECT_EQ(page->bytes[0], 5);
    EXPECT_EQ(page->bytes[64000], 127);
    EXPECT_EQ(page->bytes[64001], 9);
    // The blur runs downward in place. Right of the lone pixel: itself as
    // 127, plus 15 from two of the neighbours that saw it first (from a 1
    // all of these would be 0); then the pixel itself: 19 + 3 * 15.
    EXPECT_EQ(At(*page, 20, 21), (127 + 15 + 15) / 8);
    EXPECT_EQ(At(*page, 20, 20), (19 + 15 + 15 + 15) / 8);
    // The block of 200 blurs as a block of 127 does.
    auto ink = FilledPage(0);
    block(*ink, 127);
    BlurPage8(*ink);
    for (int row = 48; row < 59; ++row) {
        for (int column = 98; column < 109; ++column) {
            ASSERT_EQ(At(*page, row, column), At(*ink, row, column)) << row << ", " << column;
        }
    }
    EXPECT_GT(At(*page, 53, 103), 100);
}

// Stand-ins for Table5 and Table6: colours from the map position, heights
// that keep the top 30 rows clear at every camera height.
std::uint8_t ColourByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(o * 7 + o / 256);
}
std::uint8_t HeightByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>(15 + (o ^ (o >> 8)) % 60);
}

class VoxelLandscapeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadless();
        MakeSines();
        TakePagesAndRowOffsets();
        if (!Table5) Table5 = XmsAlloc(65);
        if (!Table6) Table6 = XmsAlloc(65);
        ASSERT_NE(Table5, 0);
        ASSERT_NE(Table6, 0);
        auto page = std::make_unique<Page>();
        for (std::uint32_t o = 0; o < PageBytes; ++o) page->bytes[o] = ColourByte(o);
        PushPage(*page, PageBytes, Table5);
        for (std::uint32_t o = 0; o < PageBytes; ++o) page->bytes[o] = HeightByte(o);
        PushPage(*page, PageBytes, Table6);
        ASSERT_NO_FATAL_FAILURE(MakeTempDir("voxel-landscape", dir));
        WriteFile(TempDir.str() + "font2.pcx", BuiltinFiles[2].bytes, BuiltinFiles[2].size);
    }
    static void TearDownTestSuite()
    {
        std::remove((TempDir.str() + "font2.pcx").c_str());
        rmdir(dir.c_str());
    }
    void SetUp() override
    {
        NoSound = true;
        PageB->bytes.fill(0x33);
        PageC->bytes.fill(0);
        TexPage->bytes.fill(0);
        SetColour(255, 1, 2, 3);
    }
    // The font image as the set-up loads it, turned into the mask.
    static Page ExpectedMask()
    {
        Page page;
        page.bytes.fill(0x33);
        LoadPcx(TempDir + "font2.pcx", page);
        MakeGlyphMask(page);
        return page;
    }
    static inline std::string dir;
};

TEST_F(VoxelLandscapeTest, SetUpLeavesTheMaskTheTablesAndTheRedAndBlueRamps)
{
    SetTimerRate(10);
    SetTicks(1000);
    SetUpVoxelLandscape();
    EXPECT_EQ(Ticks(), 0u);
    const Page mask = ExpectedMask();
    EXPECT_EQ(PageB->bytes, mask.bytes);
    // The mask is not the plain font image: its glyphs are 127 inside.
    EXPECT_EQ(*std::max_element(PageB->data() + 321, PageB->data() + 63681), 127);
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        ASSERT_EQ(PageC->bytes[o], ColourByte(o)) << o;
        ASSERT_EQ(TexPage->bytes[o], HeightByte(o)) << o;
    }
    EXPECT_EQ(ColumnStep[0], 48);

    ExpectSavedEntries({{0, 0, 0, 0},
                        {23, 14, 11, 11},
                        {64, 38, 32, 32},
                        {126, 63, 63, 63},
                        {127, 0, 0, 0},
                        {128, 0, 0, 0},
                        {150, 11, 11, 14},
                        {191, 32, 32, 38},
                        {254, 63, 63, 63},
                        {255, 1, 2, 3}});
    // 77.38 ticks a second.
    for (int frame = 0; frame < 70; ++frame) AdvanceVirtualClock();
    EXPECT_EQ(Ticks(), 77u);
}

TEST_F(VoxelLandscapeTest, FrameWithoutMusicIsTheMarchPlusAMachineNameAndTheSavedPalette)
{
    SetUpVoxelLandscape();
    const Page mask = *PageB;
    for (const std::uint32_t t : {0u, 64u, 1000u}) {
        SetTicks(t);
        Randomize(t + 3);
        VoxelLandscapeFrame();
        const std::uint32_t after = Random(1000);

        Randomize(t + 3);
        const std::uint32_t name = Random(CpuNameCount);
        ASSERT_EQ(Random(1000), after) << "one draw for the name, T " << t;
        Page expected;
        expected.bytes = PageD->bytes;
        FillPage(expected, 0);
        std::int16_t bank[320];
        for (int x = 0; x < 320; ++x) bank[x] = BankRows(x, t);
        PlainMarch(expected, *TexPage, *PageC, {CameraHeight(t), ViewDirection(t), CameraColumn(t), CameraRow(t)},
                   bank);
        DrawTextAdd(CpuNames[name], 0, 0, mask, expected, 46);
        ASSERT_EQ(PageD->bytes, expected.bytes) << "T " << t;
        ASSERT_TRUE(std::equal(Screen, Screen + ScreenBytes, PageD->data())) << "T " << t;
        // The name is there: the terrain stays below row 30.
        EXPECT_TRUE(std::any_of(PageD->data(), PageD->data() + 320 * 16, [](auto b) { return b != 0; }));
        // The music row reads 0 without music: no flash.
        for (int entry : {0, 64, 191, 255}) {
            const Colour shown = GetColour(static_cast<std::uint8_t>(entry));
            EXPECT_EQ(shown.r, SavedPalette[3 * entry]) << entry;
            EXPECT_EQ(shown.b, SavedPalette[3 * entry + 2]) << entry;
        }
    }
    EXPECT_EQ(PageB->bytes, mask.bytes);
}

TEST_F(VoxelLandscapeTest, WithoutMusicARunShowsOneFrameAndLeavesTheMaskInPageB)
{
    SetTimerRate(80);
    SetTicks(500);
    std::fill(Screen, Screen + ScreenBytes, 0);
    VoxelLandscape(16);
    // One frame of 1/70 s at 77.38 ticks a second.
    EXPECT_EQ(Ticks(), 1u);
    EXPECT_TRUE(std::equal(Screen, Screen + ScreenBytes, PageD->data()));
    EXPECT_GT(std::count_if(Screen + 320 * 100, Screen + ScreenBytes, [](auto b) { return b != 0; }), 20000);
    EXPECT_EQ(PageB->bytes, ExpectedMask().bytes);
    EXPECT_EQ(SavedPalette[3 * 255], 1);
}

TEST(VoxelLandscapeMusic, FlashesOnTheBeatRowsAndNamesOnHalfOfThem)
{
    StartHeadless();
    MakeSines();
    TakePagesAndRowOffsets();
    BuildColumnSteps();
    MakeBlockFont(*PageB);
    MakeGlyphMask(*PageB);
    // Low flat ground: the top rows are left for the name.
    TexPage->bytes.fill(15);
    PageC->bytes.fill(90);
    RampRed(0);
    RampBlue(127);
    ReadPalette(SavedPalette);

    std::string dir;
    ASSERT_NO_FATAL_FAILURE(MakeTempDir("voxel-music", dir));
    ASSERT_NO_FATAL_FAILURE(StartFixtureMusic());

    int namedFrames = 0, flashFrames = 0, frames = 0;
    while (ClockSeconds() < FixturePatternSeconds) {
        SetTicks(0);
        const std::uint32_t callsBefore = KitCallCount();
        VoxelLandscapeFrame();
        // The row once for the flash, twice for the name; never the order.
        ASSERT_EQ(KitCallCount() - callsBefore, 3u);
        const std::uint8_t row = MusicRow();
        const std::uint16_t add = BeatFlashAdd(row);
        const Colour shown = GetColour(64);  // 38, 32, 32 in the red ramp
        ASSERT_EQ(shown.r, std::min(63, 38 + add)) << "row " << int(row);
        ASSERT_EQ(shown.g, std::min(63, 32 + add)) << "row " << int(row);
        const bool named = std::any_of(PageD->data(), PageD->data() + 320 * 16, [](auto b) { return b != 0; });
        ASSERT_EQ(named, (row & 8) == 0) << "row " << int(row);
        namedFrames += named;
        flashFrames += add > 0;
        ++frames;
        AdvanceVirtualClock();
    }
    EXPECT_GT(namedFrames, frames / 3);
    EXPECT_LT(namedFrames, 2 * frames / 3);
    EXPECT_GT(flashFrames, frames / 2);
    StopFixtureMusic();
    rmdir(dir.c_str());
}

}  // namespace
