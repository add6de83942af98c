// The precalculated maps and tables, byte for byte where no noise enters,
// and the pass's screen.
#include "driver/precalculate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "driver/builtin_files.h"
#include "driver/command_line.h"
#include "driver/precalc_maps.h"
#include "driver/precalc_tables.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/real_math.h"
#include "platform/console.h"
#include "platform/system.h"
#include "platform/xms_manager.h"

namespace {

// Checks the steps that fill the precalculated tables, first one by one and then as the whole
// pass. MapTest gives each test a page that is read either as a picture 320 bytes wide or as a
// texture 256 bytes wide, and replaces the random source with fixed functions so that noisy steps
// give known bytes. DrawOrderTest builds on it to find which pixel takes which draw. PassTest sets
// up engine, memory and blocks once, runs Precalculate and pulls the blocks back. Its tests depend
// on the seed being set right before each pass whose tables they compare.
class MapTest : public ::testing::Test {
protected:
    // Runs once per suite, not per test. DrawOrderTest inherits it, so it runs for that suite as
    // well.
    static void SetUpTestSuite()
    {
        SetConsoleMirror(ConsoleMirror::None, 2);
        InitEngine();
        BuildRowOffsets(RowOffset, 320);
    }
    // The picture ends at 199 * 320 + 319 = 63999. The cast keeps an index inside the 65536 bytes
    // of the page.
    std::uint8_t At(int x, int y) const { return (*page_)[static_cast<std::uint16_t>(y * 320 + x)]; }
    // The column is the low byte of the offset and the row the high byte: column 2, row 7 is 1794.
    std::uint8_t Tex(int column, int row) const { return (*page_)[static_cast<std::uint16_t>(row * 256 + column)]; }
    std::unique_ptr<Page> page_ = std::make_unique<Page>();
};

// The lowest draw there is; what a step gives with it is its pattern without noise.
std::uint32_t RandomZero(std::uint32_t)
{
    return 0;
}
// The highest draw of a range 0 to n - 1. n must not be 0, which would wrap to 4294967295.
std::uint32_t RandomTop(std::uint32_t n)
{
    return n - 1;
}

TEST_F(MapTest, FoldedDistanceWrapsItsSumInSixteenBits)
{
    // The sum of squares is read as a signed 16-bit number and loses its sign before the root. For
    // (160, 100) it is 35600, which becomes 35600 - 65536 = -29936, and the root of 29936 rounds
    // to 173.
    EXPECT_EQ(FoldedDistance(0, 0), 0);
    EXPECT_EQ(FoldedDistance(1, 1), 1);
    EXPECT_EQ(FoldedDistance(-3, 4), 5);
    EXPECT_EQ(FoldedDistance(181, 0), 181);  // 32761
    EXPECT_EQ(FoldedDistance(182, 0), 180);  // 33124 folds to sqrt(32412)
    EXPECT_EQ(FoldedDistance(160, 100), 173);  // 35600: not 189
}

TEST_F(MapTest, FourFoldDistanceMapFoldsInTheCorners)
{
    FourFoldDistanceMap(*page_);
    EXPECT_EQ(At(0, 0), 173);
    EXPECT_EQ(At(319, 199), 173);
    EXPECT_EQ(At(319, 0), 173);
    EXPECT_EQ(At(0, 199), 173);
    // The centre lies between pixels: column 160 mirrors to 319 - 160 = 159, so both are one step
    // away and the map holds no 0 there.
    for (int x : {159, 160}) {
        for (int y : {99, 100}) EXPECT_EQ(At(x, y), 1) << x << "," << y;
    }
    // Along row 0 the distance (dx, 100) rises to 181 and falls again.
    EXPECT_EQ(At(160 - 150, 0), 180);  // 150^2 + 100^2 = 32500
    // A folded sum is at most 32768, whose root rounds to 181, so no pixel can lie above that.
    EXPECT_EQ(*std::max_element(page_->data(), page_->data() + 64000), 181);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(At(x, y), At(319 - x, y)) << x << "," << y;
            ASSERT_EQ(At(x, y), At(x, 199 - y)) << x << "," << y;
        }
    }
    EXPECT_EQ(At(160 - 3, 100 - 4), 5);  // FoldedDistance(3, 4)
}

TEST_F(MapTest, InverseDistanceMapHolds117NearTheCentre)
{
    // The divisor is the folded distance plus 20, with distances below 3 counted as 3. Hence the
    // flat 2700 div 23 = 117 in the middle, where a distance of 2 would otherwise give 2700 div 22
    // = 122.
    InverseDistanceMap(160, 100, *page_, 2700);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (FoldedDistance(dx, dy) <= 2) {
                EXPECT_EQ(At(160 + dx, 100 + dy), 117) << dx << "," << dy;
            }
        }
    }
    EXPECT_EQ(At(163, 100), 117);  // r = 3: also 2700 div 23
    EXPECT_EQ(At(164, 100), 112);  // 2700 div 24
    EXPECT_EQ(At(0, 0), 13);  // 2700 div 193
    // The greatest folded distance, 181, gives 2700 div 201 = 13, the same as the corners.
    EXPECT_EQ(*std::min_element(page_->data(), page_->data() + 64000), 13);
}

TEST_F(MapTest, InverseDistanceMapKeepsTheLowByte)
{
    InverseDistanceMap(160, 100, *page_, 30000);
    // 30000 div 23 is 1304, of which the byte keeps 1304 - 5 * 256 = 24.
    EXPECT_EQ(At(160, 100), (30000 / 23) & 0xff);
}

TEST_F(MapTest, RippleDistanceMap)
{
    // Each value is the distance v plus 20 * sin(pi * v / 24), so one ripple is 48 pixels long.
    RippleDistanceMap(160, 100, *page_);
    EXPECT_EQ(At(160, 100), 1);  // v = 0 becomes 1
    EXPECT_EQ(At(172, 100), 12 + 20);  // a quarter of the ripple
    EXPECT_EQ(At(184, 100), 24);  // sin(pi) rounds to 0
    EXPECT_EQ(At(196, 100), 36 - 20);
    EXPECT_EQ(At(164, 100), 4 + 10);  // 20 * sin(pi / 6)
    const auto [least, greatest] = std::minmax_element(page_->data(), page_->data() + 64000);
    EXPECT_GE(*least, 1);
    // The peak lies near v = 158: 158 + 20 * sin(158 pi / 24) is 177.3.
    EXPECT_LE(*greatest, 177);
}

TEST_F(MapTest, AngleMapSplitsTheCentreColumnAtTheCentreRow)
{
    // The arctangent is scaled so that half a turn is 256, cut to a byte and halved, which leaves
    // 0 to 127. The right half adds 128, so the two sides never share a value at scale 1.
    AngleMap(160, 100, *page_, 1);
    EXPECT_EQ(At(160, 101), 128);  // x = cx and y > cy: the right half
    EXPECT_EQ(At(160, 199), 128);
    EXPECT_EQ(At(160, 100), 0);
    EXPECT_EQ(At(160, 99), 0);
    EXPECT_EQ(At(160, 0), 0);
    // Row y = cy divides by 1: arctan(+-1) is a quarter of 256 either way.
    EXPECT_EQ(At(161, 100), 128 + 32);
    EXPECT_EQ(At(159, 100), 96);  // byte(-64) = 192, halved
    EXPECT_EQ(At(0, 100), 64);  // Round(-127.49) = -127, byte 129, halved
}

// Every offset of the maps and some far beyond them: the angle is the one
// rounded from the extended arctangent.
TEST(RoundedAngle, IsTheExtendedArctangentRounded)
{
    // 256 / pi in extended precision.
    constexpr long double Factor = 81.48733086305041191366848684672735L;
    // The reference works in long double from start to finish; the rounding of the result is the
    // only step shared with the values under test.
    auto extended = [](std::int32_t adx, std::int32_t aq) {
        return Round(std::atan(static_cast<long double>(adx) / aq) * Factor);
    };
    // The divisor starts at 1, as a row offset of 0 is replaced by 1 before the division.
    for (std::int32_t aq = 1; aq <= 400; ++aq) {
        for (std::int32_t adx = 0; adx <= 640; ++adx)
            ASSERT_EQ(RoundedAngle(adx, aq), extended(adx, aq)) << adx << " " << aq;
    }
    // Quotients at both extremes: a huge one nears 128, which is 256 / pi times pi / 2, and a tiny
    // one nears 0.
    for (const std::int32_t big : {32767, 65535, 1 << 24, 2147483647}) {
        for (const std::int32_t small : {1, 2, 3, 200}) {
            ASSERT_EQ(RoundedAngle(big, small), extended(big, small));
            ASSERT_EQ(RoundedAngle(small, big), extended(small, big));
        }
    }
}

TEST_F(MapTest, AngleMapScaleWrapsInAByte)
{
    AngleMap(160, 100, *page_, 3);
    // 480 - 256 = 224 on the right, and 288 - 256 = 32 on the left.
    EXPECT_EQ(At(161, 100), (160 * 3) & 0xff);
    EXPECT_EQ(At(159, 100), (96 * 3) & 0xff);
}

TEST_F(MapTest, MirroredAngleMapFoldsTheRightHalf)
{
    // Taking the right half from 255 brings it down to at most 127, so a scale of 2 still fits a
    // byte: 127 * 2 = 254.
    MirroredAngleMap(160, 100, *page_, 2);
    EXPECT_EQ(At(161, 100), (255 - 160) * 2);
    EXPECT_EQ(At(159, 100), 96 * 2);
    EXPECT_EQ(At(160, 101), 127 * 2);
}

TEST_F(MapTest, IntegerSines)
{
    // A full turn is 2048 entries and the amplitude 128, one more than a signed byte can hold.
    BuildIntSines();
    EXPECT_EQ(SinInt[0], 0);
    EXPECT_EQ(SinInt[512], 128);
    EXPECT_EQ(SinInt[1024], 0);
    EXPECT_EQ(SinInt[1536], -128);
    EXPECT_EQ(CosInt[0], 128);
    EXPECT_EQ(CosInt[1024], -128);
    EXPECT_EQ(CosInt[1536], 0);
    EXPECT_EQ(SinInt[256], 91);  // 90.51
    EXPECT_EQ(CosInt[1792], 91);
}

TEST_F(MapTest, NoiseRampStores255ForMinusOne)
{
    NoiseRamp(*page_, RandomZero);
    for (int column = 0; column < 256; ++column) {
        // The remainder keeps the sign of its left side, so -1 rem 127 stays -1 and is stored as
        // 255 instead of 126.
        ASSERT_EQ(Tex(column, 255), 255) << column;  // 0 + 127 - 128 = -1
        ASSERT_EQ(Tex(column, 127), 0) << column;  // 127 rem 127
        ASSERT_EQ(Tex(column, 0), 0) << column;
        ASSERT_EQ(Tex(column, 100), 100) << column;
    }
    NoiseRamp(*page_, RandomTop);
    // The range of the draw widens with the column, from 63 at column 0 to 127 at column 128, so
    // the top draw here is 126.
    EXPECT_EQ(Tex(128, 127), (126 + 127) % 127);
    EXPECT_EQ(Tex(0, 255), 62 - 1);  // Random(63) gives 62
}

TEST_F(MapTest, PlasmaGridIsDoubledAndOffsetByTen)
{
    // A cell covers two columns and two rows. Column 64 is cell 32, where 45 * cos(32 pi / 32) is
    // -45; row 128 is cell 64, where 45 * cos(64 pi / 64) is -45 too. The sign is dropped before
    // 10 is added.
    PlasmaGrid(*page_, RandomZero);
    EXPECT_EQ(Tex(0, 0), 100);  // 45 + 45
    EXPECT_EQ(Tex(64, 0), 10);  // -45 + 45
    EXPECT_EQ(Tex(64, 128), 100);  // |-90|
    EXPECT_EQ(Tex(32, 0), 55);  // 0 + 45
    for (int row = 0; row < 256; row += 2) {
        for (int column = 0; column < 256; column += 2) {
            const std::uint8_t v = Tex(column, row);
            ASSERT_EQ(Tex(column + 1, row), v);
            ASSERT_EQ(Tex(column, row + 1), v);
            ASSERT_EQ(Tex(column + 1, row + 1), v);
        }
    }
    PlasmaGrid(*page_, RandomTop);
    // 45 + 45 + 35 + 10, with 35 as the highest draw.
    EXPECT_EQ(Tex(0, 0), 135);
}

TEST_F(MapTest, PlasmaReliefSlopesClampAndWrap)
{
    Page relief{};
    page_->bytes.fill(40);
    (*page_)[0] = 42;  // the right neighbour of offset 65535
    (*page_)[1000] = 41;
    (*page_)[2000] = 35;
    // Each byte is compared with the one after it, and the last offset wraps round to the first:
    // offset 65535 sees the 42 at offset 0. The slope counts 20 per step around 63 and is held to
    // 0 to 127.
    PlasmaRelief(*page_, relief, RandomZero);
    EXPECT_EQ(relief[65535], 23);  // (40 - 42) * 20 + 63
    EXPECT_EQ(relief[0], 103);
    EXPECT_EQ(relief[999], 43);
    EXPECT_EQ(relief[1000], 83);
    EXPECT_EQ(relief[1999], 127);  // 5 * 20 + 63 clamps
    EXPECT_EQ(relief[2000], 0);  // -5 * 20 + 63 clamps
    EXPECT_EQ(relief[5000], 63);
    PlasmaRelief(*page_, relief, RandomTop);
    EXPECT_EQ(relief[5000], 63 + 22);
}

TEST_F(MapTest, FloorPlasmaMarksTheLowRelief)
{
    Page relief{};
    page_->bytes.fill(20);
    (*page_)[7] = 14;
    (*page_)[8] = 15;
    relief[7] = 200;
    relief[8] = 9;
    // Only bytes below 15 are raised and marked; the 15 at offset 8 stays untouched. PlasmaRelief
    // gives at most 127, so on its output the added 128 is a mark in the top bit.
    FloorPlasma(*page_, relief);
    EXPECT_EQ((*page_)[7], 15);
    EXPECT_EQ(relief[7], 72);  // 200 + 128 wraps
    EXPECT_EQ(relief[8], 9);
}

TEST_F(MapTest, StripeNoiseAndTheDiamondFolds)
{
    // The stripes depend on column plus row alone: (63, 0) and (30, 33) both add up to 63, where
    // the cosine is -1.
    StripeNoise(*page_, RandomZero);
    EXPECT_EQ(Tex(0, 0), 40);
    EXPECT_EQ(Tex(63, 0), 0);  // -40 clamps
    EXPECT_EQ(Tex(30, 33), 0);
    StripeNoise(*page_, RandomTop);
    EXPECT_EQ(Tex(0, 0), 127);  // 167 clamps

    // 20 * (sin + sin) > 0.5: a diamond pattern of period 128.
    EXPECT_FALSE(DiamondFolds(0, 0));
    EXPECT_TRUE(DiamondFolds(32, 32));
    EXPECT_FALSE(DiamondFolds(96, 96));
    EXPECT_FALSE(DiamondFolds(32, 96));  // 1 - 1
    EXPECT_FALSE(DiamondFolds(64, 0));  // the tiny sin(pi)
    // Swapping the two arguments leaves the sum of sines as it is, and 128 is a whole period.
    for (int i = 0; i < 256; ++i) {
        for (int j = 0; j < 128; ++j) ASSERT_EQ(DiamondFolds(i, j), DiamondFolds(j + 128, i)) << i << "," << j;
    }

    page_->bytes.fill(0);
    (*page_)[static_cast<std::uint16_t>(33 * 256 + 32)] = 100;
    // Inside a diamond v becomes 128 - v, so 0 turns into 128 and 100 into 28; outside nothing
    // changes.
    FoldAboutMiddle(*page_);
    EXPECT_EQ(Tex(32, 32), 128);
    EXPECT_EQ(Tex(32, 33), 28);
    EXPECT_EQ(Tex(0, 0), 0);
    // Inside a diamond the byte is negated: 28 becomes 256 - 28 = 228, while 128 is its own
    // negative.
    FoldNegate(*page_);
    EXPECT_EQ(Tex(32, 32), 128);
    EXPECT_EQ(Tex(32, 33), 228);
    EXPECT_EQ(Tex(96, 96), 0);
}

TEST_F(MapTest, RadialSineBowlRisesFromTheCentreTo102)
{
    RadialSineBowl(*page_);
    EXPECT_EQ(At(159, 99), 0);
    const auto [least, greatest] = std::minmax_element(page_->data(), page_->data() + 64000);
    EXPECT_EQ(*least, 0);
    // The corner is the farthest point: 127 * sin(pi / 512 * sqrt(80^2 + 128^2)) is 101.5 and
    // rounds up.
    EXPECT_EQ(*greatest, 102);
    EXPECT_EQ(At(319, 199), 102);  // a = 80, b = 128
    for (int x = 160; x < 320; ++x) ASSERT_GE(At(x, 99), At(x - 1, 99)) << x;
    // a = b = 0 for rows 98 .. 100 and columns 158 .. 160 (div truncates).
    EXPECT_EQ(At(158, 98), 0);
    EXPECT_EQ(At(160, 100), 0);
    EXPECT_EQ(At(161, 99), 1);  // b = 1: 127 * sin(pi / 512) = 0.78
}

TEST_F(MapTest, NoiseWrapsInAByte)
{
    page_->bytes.fill(250);
    AddNoise(*page_, RandomTop);
    // The top draw is 259, so the sum 509 wraps to 253.
    EXPECT_EQ((*page_)[0], (250 + 259) & 0xff);
    EXPECT_EQ((*page_)[65535], (250 + 259) & 0xff);
}

// Random(n) that gives n - 1 on one draw (counted from 0) and 0 on all
// others: shows which pixel takes which draw, and how many draws a step takes.
std::uint32_t MarkedDraw = 0;
// Has to be set back to 0 before each fill; otherwise the marked number would be counted from an
// earlier run.
std::uint32_t Draws = 0;
std::uint32_t RandomMarked(std::uint32_t n)
{
    // The comparison uses the count before the increment, so the first draw is number 0.
    return Draws++ == MarkedDraw ? n - 1 : 0;
}

struct DrawOrderCase {
    const char* name;
    void (*fill)(Page& page, RandomSource random);
    std::uint32_t markedDraw;
    // The total catches a step that draws too often or too seldom even when the marked pixel is
    // right.
    std::uint32_t draws;
    // In ascending order, as the test collects them from offset 0 up and compares the whole list.
    // It must not be empty, because the first entry is read.
    std::vector<std::uint16_t> changed;  // offsets that the marked draw changes
    std::uint8_t value;  // what the first of them then holds
};

// The texture steps draw column by column (i outer, j inner) and the noise
// offset by offset; the plasma grid draws once per 2 x 2 cell.
const DrawOrderCase DrawOrderCases[] = {
    // Draw 3 * 128 + 5: cell i = 3, j = 5 at 5 * 512 + 2 * 3; 45 cos(3 pi / 32)
    // + 45 cos(5 pi / 64) + 35 = 121.7.
    {"PlasmaGrid", PlasmaGrid, 3 * 128 + 5, 128 * 128, {2566, 2567, 2822, 2823}, 132},
    // Draw 2 * 256 + 7: column 2, row 7; a flat plasma gives 63 + 22.
    {"PlasmaRelief",
     [](Page& page, RandomSource random) {
         // PlasmaRelief needs a source page besides its target. A flat one has no slopes, so each
         // byte is 63 plus its own draw.
         Page flat{};
         flat.bytes.fill(40);
         PlasmaRelief(flat, page, random);
     },
     2 * 256 + 7,
     65536,
     {7 * 256 + 2},
     85},
    // Column 2 draws Random(64): 63 + 127 - |7 - 127| = 70.
    {"NoiseRamp", NoiseRamp, 2 * 256 + 7, 65536, {7 * 256 + 2}, 70},
    // Round(40 cos(9 pi / 63)) = 36, plus 127, clamps.
    {"StripeNoise", StripeNoise, 2 * 256 + 7, 65536, {7 * 256 + 2}, 127},
    {"AddNoise", AddNoise, 1000, 65536, {1000}, 3},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DrawOrderCase.
void PrintTo(const DrawOrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class DrawOrderTest : public MapTest, public ::testing::WithParamInterface<DrawOrderCase> {};

TEST_P(DrawOrderTest, EachPixelTakesItsOwnDrawInLoopOrder)
{
    const DrawOrderCase& c = GetParam();
    page_->bytes.fill(0);
    c.fill(*page_, RandomZero);
    const Page plain = *page_;
    // The page is cleared again because AddNoise adds to what is there; the first run's bytes
    // would show up as differences.
    page_->bytes.fill(0);
    MarkedDraw = c.markedDraw;
    Draws = 0;
    c.fill(*page_, RandomMarked);
    EXPECT_EQ(Draws, c.draws);
    std::vector<std::uint16_t> changed;
    // The counter is wider than an offset: 16 bits would wrap before reaching the end of the page.
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        if (page_->bytes[o] != plain.bytes[o]) changed.push_back(static_cast<std::uint16_t>(o));
    }
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ((*page_)[c.changed[0]], c.value);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(NoisySteps, DrawOrderTest, ::testing::ValuesIn(DrawOrderCases),
                         [](const ::testing::TestParamInfo<DrawOrderCase>& info) { return info.param.name; });

TEST(CpuNames, ElevenNamesOfTenCharacters)
{
    for (std::string_view name : CpuNames) EXPECT_EQ(name.size(), 10u) << name;
    EXPECT_EQ(CpuNames[0], "686 613Mhz");
    EXPECT_EQ(CpuNames[10], "586 114Mhz");
}

// The whole pass, from the state that the run's set-up leaves.
class PassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetConsoleMirror(ConsoleMirror::None, 2);
        InitEngine();
        SetFreeMemory(400000);
        SetXmsPoolKb(16384);
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/precalc-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        TempDir = ShortString(root_ + "/");
        ExtractFiles();
        BuildRowOffsets(RowOffset, 320);
        TakeRunMemory();
    }
    // Gives back the texture, the four pages and the blocks that the tests share, so it may run
    // only after the last of them.
    static void TearDownTestSuite()
    {
        FreeTexture(TexPage);
        for (Page** page : {&PageD, &PageC, &PageB, &PageA}) FreePage(*page);
        for (std::uint16_t* block : TableBlocks) XmsFree(*block);
        std::filesystem::remove_all(root_);
    }

    // Returns a copy, but goes through page_, so a later At reads the block pulled last. Bytes
    // past the length keep what they held before.
    std::vector<std::uint8_t> Pulled(std::uint16_t block, std::uint32_t length = PageBytes)
    {
        PullPage(block, *page_, length);
        return {page_->data(), page_->data() + length};
    }
    std::uint8_t At(int x, int y) const { return (*page_)[static_cast<std::uint16_t>(y * 320 + x)]; }

    // Static because the set-up and tear-down of the suite run without a test object.
    static std::string root_;
    std::unique_ptr<Page> page_ = std::make_unique<Page>();
};

std::string PassTest::root_;

TEST_F(PassTest, ScreenShowsTheMachineAndTheOverflowingBar)
{
    Randomize(7);
    Precalculate();
    const std::string_view detection = ConsoleRowText(1);
    const std::string_view lead = "Yo FaNzY machine has been DeTecTeD: ";
    ASSERT_EQ(detection.substr(0, lead.size()), lead);
    EXPECT_NE(std::find(std::begin(CpuNames), std::end(CpuNames), detection.substr(lead.size())), std::end(CpuNames));
    EXPECT_EQ(ConsoleRowText(2), "");
    EXPECT_EQ(ConsoleRowText(3), "32vare inflation [" + std::string(17, 'o') + "]");
    // Columns count from 1: the text before the bracket takes 17, the marks fill 19 to 35, and the
    // closing bracket follows at 36.
    EXPECT_EQ(ConsoleCell(18, 3), '[');
    EXPECT_EQ(ConsoleCell(36, 3), ']');
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(PassTest, BlocksHoldTheMaps)
{
    Randomize(7);
    Precalculate();
    PullPage(Table1, *page_, PictureBytes);
    EXPECT_EQ(At(161, 100), (160 * 3) & 0xff);
    PullPage(Table2, *page_, PictureBytes);
    EXPECT_EQ(At(160, 100), 117);
    EXPECT_EQ(At(0, 0), 13);
    PullPage(Table3, *page_, PictureBytes);
    EXPECT_EQ(At(161, 100), (255 - 160) * 2);
    PullPage(Table4, *page_, PictureBytes);
    EXPECT_EQ(At(0, 0), 173);
    EXPECT_EQ(At(159, 99), 1);
    PullPage(Table9, *page_, PictureBytes);
    EXPECT_EQ(At(159, 99), 0);
    EXPECT_EQ(At(319, 199), 102);
    PullPage(Table10, *page_, PictureBytes);
    EXPECT_EQ(At(161, 100), 160);
    PullPage(Table11, *page_, PictureBytes);
    EXPECT_EQ(At(160, 100), 1);
    EXPECT_EQ(At(172, 100), 32);

    // The plasma floored at 15, and the relief marked where it was lower.
    const std::vector<std::uint8_t> plasma = Pulled(Table6);
    EXPECT_EQ(*std::min_element(plasma.begin(), plasma.end()), 15);
    // The font image stays in PageD; the group name glows in Table12.
    EXPECT_NE(std::count(PageD->data(), PageD->data() + 25600, 15), 0);
    // The name is still in PageC when the pass ends, so block and page must agree in all their
    // bytes.
    const std::vector<std::uint8_t> name = Pulled(Table12);
    EXPECT_EQ(name, std::vector<std::uint8_t>(PageC->data(), PageC->data() + PageBytes));
    // The bottom row and right column are left out, so the divisor is exactly the number of bytes
    // added.
    const auto mean = [&](int top, int bottom, int left, int right) {
        long sum = 0;
        for (int row = top; row < bottom; ++row) {
            for (int column = left; column < right; ++column) sum += name[row * 256 + column];
        }
        return sum / ((bottom - top) * (right - left));
    };
    // The rows through the lettering, drawn from row 117 on, must be clearly brighter than the
    // noise above them.
    EXPECT_GT(mean(119, 131, 40, 216), mean(0, 100, 0, 256) + 20);
}

// The pass replayed step by step from one seed: the machine name takes the
// first draw, then the plasma, the ramp, the stripes and the group name's
// ground draw in this order, with their smoothing passes in between.
TEST_F(PassTest, TablesFollowTheStepsAndTheirDrawsInOrder)
{
    Randomize(99);
    Precalculate();
    const std::string_view lead = "Yo FaNzY machine has been DeTecTeD: ";
    const std::string machine(ConsoleRowText(1).substr(lead.size()));

    Randomize(99);
    // This draw cannot be skipped: without it every later step would take its numbers one place
    // too early.
    EXPECT_EQ(machine, CpuNames[Random(CpuNameCount)]);
    const auto bytes = [](const Page& page, std::uint32_t length = PageBytes) {
        return std::vector<std::uint8_t>(page.data(), page.data() + length);
    };
    const auto smooth = [](Page& page, int passes) {
        for (int k = 0; k < passes; ++k) BlurTexture(page);
    };
    auto texture = std::make_unique<Page>();
    auto page = std::make_unique<Page>();

    PlasmaGrid(*texture, Random);
    smooth(*texture, 9);
    PlasmaRelief(*texture, *page, Random);
    smooth(*page, 4);
    // Comes after the relief is smoothed, so the added 128 is not blurred into its neighbours. It
    // changes both pages, which is why neither is compared earlier.
    FloorPlasma(*texture, *page);
    EXPECT_EQ(Pulled(Table5), bytes(*page));
    EXPECT_EQ(Pulled(Table6), bytes(*texture));

    NoiseRamp(*texture, Random);
    smooth(*texture, 3);
    EXPECT_EQ(Pulled(Table7), bytes(*texture));

    StripeNoise(*texture, Random);
    FoldAboutMiddle(*texture);
    smooth(*texture, 3);
    // The negation follows the smoothing; the blur has to see the values folded about 128.
    FoldNegate(*texture);
    EXPECT_EQ(Pulled(Table8), bytes(*texture));

    // PageC's bytes behind the picture still hold Table5's when the group
    // name's ground is laid; the font image is still in PageD.
    PullPage(Table5, *page, PageBytes);
    // Clears the picture's bytes only, whereas the noise is added to the whole page. That is why
    // Table5 has to be pulled first.
    FillPage(*page, 0);
    AddNoise(*page, Random);
    // The name is drawn again at full brightness before each blur, so the earlier copies spread
    // into a glow around it. The last step is a blur, so even the letters end up softened.
    for (int k = 0; k < 5; ++k) {
        DrawText256("LUMINA K77", 38, 117, *PageD, *page, 255);
        BlurTexture(*page);
    }
    EXPECT_EQ(Pulled(Table12), bytes(*page));

    // The maps without noise, whole.
    const struct {
        std::uint16_t block;
        void (*build)(Page& page);
    } maps[] = {
        {Table1, [](Page& p) { AngleMap(160, 100, p, 3); }},
        {Table2, [](Page& p) { InverseDistanceMap(160, 100, p, 2700); }},
        {Table3, [](Page& p) { MirroredAngleMap(160, 100, p, 2); }},
        {Table4, FourFoldDistanceMap},
        {Table9, RadialSineBowl},
        {Table10, [](Page& p) { AngleMap(160, 100, p, 1); }},
        {Table11, [](Page& p) { RippleDistanceMap(160, 100, p); }},
    };
    // These maps take no draws, so their order is free. Only the picture's bytes are compared,
    // since the reused page holds leftovers behind them.
    for (const auto& map : maps) {
        map.build(*page);
        EXPECT_EQ(Pulled(map.block, PictureBytes), bytes(*page, PictureBytes)) << map.block;
    }
}

TEST_F(PassTest, OneSeedGivesTheSameTables)
{
    const std::uint16_t* noisy[] = {&Table5, &Table6, &Table7, &Table8, &Table12};
    // Copies are kept because the second pass writes over the blocks and each pull over page_.
    std::vector<std::vector<std::uint8_t>> first;
    Randomize(1234);
    Precalculate();
    for (const std::uint16_t* block : noisy) first.push_back(Pulled(*block));
    Randomize(1234);
    Precalculate();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Pulled(*noisy[i]), first[i]) << i;
    // Another seed must change each of the five tables, which shows that none of them ignores the
    // generator.
    Randomize(4321);
    Precalculate();
    for (int i = 0; i < 5; ++i) EXPECT_NE(Pulled(*noisy[i]), first[i]) << i;
}

TEST_F(PassTest, WithoutBlocksTheFirstPushEndsTheProgram)
{
    // The handles are zeroed in the child process only, so the tear-down still finds the real ones
    // to free. The expected text is matched against standard error as a regular expression, hence
    // the escaped brackets and dots. Exit code 0 means the program ends in an orderly way, not by
    // a crash.
    EXPECT_EXIT(
        {
            SetConsoleMirror(ConsoleMirror::Stream, 2);
            for (std::uint16_t* block : TableBlocks) *block = 0;
            Precalculate();
        },
        ::testing::ExitedWithCode(0), "Yo XmS isn't feeling very well \\(ai ai ai\\)\n\\.\\.\\.\n");
}

}  // namespace
