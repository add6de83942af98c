// The title's frame: where its texts stand, the glow, and the shaken copy
// into the Screen.
#include "parts/glowing_title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/font.h"
#include "gfx/pages.h"
#include "part_test_support.h"
#include "platform/display.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"
#include "title_frames.h"

namespace {

class GlowingTitleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadless();
        if (!PageD) AllocPage(PageD);
        if (!PageC) AllocPage(PageC);
    }
    void SetUp() override
    {
        MakeBlockFont(*PageD);
        // The glow reads one byte behind the picture; keep it 0 in both.
        PageC->bytes.fill(0);
        NoSound = true;
        SetTimerRate(80);
        SetTicks(0);
        Randomize(1);
    }
    void TearDown() override { NoSound = false; }
};

TEST_F(GlowingTitleTest, AtTickZeroTheTextsStandOnTheirPathAndTheBottomLineIsBelowTheScreen)
{
    // Without music the lines keep their first arrangement.
    GlowingTitleFrame();
    EXPECT_TRUE(SamePicture(*PageC, ExpectedTitleFrame(*PageD, false)));

    // "K77k" at (115, 200) lies wholly below the drawable rows.
    EXPECT_TRUE(std::all_of(PageC->data() + 320 * 160, PageC->data() + PictureBytes, [](auto b) { return b == 0; }));
}

TEST_F(GlowingTitleTest, TextsFollowTheLoopingPathRoundedToTheNearest)
{
    // dx = Round(30 sin(pi T / 60)), dy = Round(30 cos(pi T / 55)), worked
    // out by hand: each case tells rounding from cutting off, and sine
    // from cosine and 60 from 55.
    struct Case {
        std::uint32_t ticks;
        int dx, dy;
    };
    const Case cases[] = {
        {5, 8, 29},  // 7.765, 28.785
        {53, 11, -30},  // 10.751, -29.804
        {75, -21, -12},  // -21.213, -12.462
        {89, -30, 11},  // -29.959, 10.884
        {115, -8, 29},  // -7.765, 28.785
    };
    for (const Case& c : cases) {
        PageC->bytes.fill(0);
        SetTicks(c.ticks);
        GlowingTitleFrame();
        EXPECT_TRUE(SamePicture(*PageC, ExpectedTitleFrame(*PageD, false, c.dx, c.dy))) << "T = " << c.ticks;
    }
}

TEST_F(GlowingTitleTest, ShakeTakesTheRowsFromTheFirstDrawAndTheColumnsFromTheSecond)
{
    std::vector<std::uint8_t> before(ScreenBytes);
    for (std::size_t o = 0; o < before.size(); ++o) before[o] = static_cast<std::uint8_t>(200 + o % 7);
    bool orderMatters = false;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        Randomize(seed);
        const std::uint32_t first = Random(4), second = Random(3);
        const auto m = static_cast<std::uint16_t>(320 * first + second);
        Randomize(seed);
        const std::uint32_t otherFirst = Random(3), otherSecond = Random(4);
        orderMatters = orderMatters || 320 * otherSecond + otherFirst != m;

        std::copy(before.begin(), before.end(), Screen);
        PageC->bytes.fill(0);
        Randomize(seed);
        GlowingTitleFrame();
        std::vector<std::uint8_t> expected = before;
        CopyShifted(PageC->data(), expected.data(), m);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), Screen)) << "seed " << seed << ", m " << m;
    }
    EXPECT_TRUE(orderMatters) << "the seeds must tell the two orders of drawing apart";
}

TEST_F(GlowingTitleTest, TheGlowIsSoftWithTheLettersBrightest)
{
    GlowingTitleFrame();
    const std::uint8_t* begin = PageC->data();
    const std::uint8_t brightest = *std::max_element(begin, begin + PictureBytes);
    EXPECT_LE(brightest, 127);
    EXPECT_GE(brightest, 100);
    // Values between the letters and the dark come from the blur.
    EXPECT_TRUE(std::any_of(begin, begin + PictureBytes, [](auto b) { return b > 0 && b < 64; }));
}

TEST(CopyShifted, KeepsOffsetZeroAndTheLastBytesAndShiftsTheRest)
{
    std::vector<std::uint8_t> page(PageBytes), screen(PictureBytes);
    for (std::size_t o = 0; o < page.size(); ++o) page[o] = static_cast<std::uint8_t>(o * 7 + o / 256);
    for (std::uint16_t m : {0, 1, 321, 962}) {
        std::fill(screen.begin(), screen.end(), 0xAA);
        CopyShifted(page.data(), screen.data(), m);
        EXPECT_EQ(screen[0], 0xAA) << m;
        for (std::size_t o = 1; o + m < PictureBytes; ++o) {
            ASSERT_EQ(screen[o], page[o + m]) << "m " << m << " offset " << o;
        }
        for (std::size_t o = PictureBytes - m; o < PictureBytes; ++o) ASSERT_EQ(screen[o], 0xAA) << m;
    }
}

TEST(CopyShifted, WithinOneBufferTheDownwardWalkRepeatsWhatItWrote)
{
    // By one byte in place, each offset takes the byte above it, which the
    // walk has already replaced: offsets 1 .. 63998 all end as byte 63999.
    std::vector<std::uint8_t> buffer(PageBytes);
    for (std::size_t o = 0; o < buffer.size(); ++o) buffer[o] = static_cast<std::uint8_t>(o * 7 + o / 256);
    const std::vector<std::uint8_t> before = buffer;
    CopyShifted(buffer.data(), buffer.data(), 1);
    EXPECT_EQ(buffer[0], before[0]);
    for (std::size_t o = 1; o < PictureBytes - 1; ++o) ASSERT_EQ(buffer[o], before[PictureBytes - 1]) << o;
    EXPECT_EQ(buffer[PictureBytes - 1], before[PictureBytes - 1]);
}

TEST_F(GlowingTitleTest, OneFrameAndBackWithoutMusic)
{
    std::fill(Screen, Screen + ScreenBytes, 0);
    GlowingTitle(1);
    // The frame reached the Screen: the glow of "INTRO" about row 40.
    EXPECT_TRUE(std::any_of(Screen + 320 * 35, Screen + 320 * 60, [](auto b) { return b > 0; }));
}

}  // namespace
