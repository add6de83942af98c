// The title's frame: where its texts stand, the glow, and the shaken copy
// into the Screen.
#include "parts/glowing_title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gfx/font.h"
#include "gfx/pages.h"
#include "platform/display.h"
#include "platform/options.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"
#include "title_frames.h"

namespace {

class GlowingTitleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char program[] = "demo";
        char video[] = "--video=none";
        char audio[] = "--audio=none";
        char clock[] = "--clock=virtual";
        char* argv[] = {program, video, audio, clock, nullptr};
        StartPlatform(ParsePlatformOptions(4, argv));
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
};

TEST_F(GlowingTitleTest, AtTickZeroTheTextsStandOnTheirPathAndTheBottomLineIsBelowTheScreen)
{
    // Without music the lines keep their first arrangement.
    GlowingTitleFrame();
    EXPECT_TRUE(SamePicture(*PageC, ExpectedTitleFrame(*PageD, false)));

    // "K77k" at (115, 200) lies wholly below the drawable rows.
    EXPECT_TRUE(std::all_of(PageC->data() + 320 * 160, PageC->data() + PictureBytes, [](auto b) { return b == 0; }));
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

TEST_F(GlowingTitleTest, OneFrameAndBackWithoutMusic)
{
    std::fill(Screen, Screen + ScreenBytes, 0);
    GlowingTitle(1);
    // The frame reached the Screen: the glow of "INTRO" about row 40.
    EXPECT_TRUE(std::any_of(Screen + 320 * 35, Screen + 320 * 60, [](auto b) { return b > 0; }));
}

}  // namespace
