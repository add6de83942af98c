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

namespace {

// A font page whose glyphs are solid blocks of ink over their whole ink
// area, so that every character leaves a mark.
void MakeBlockFont(Page& font)
{
    FillPage(font, 0);
    const int inkRows[4][2] = {{2, 14}, {18, 30}, {34, 46}, {50, 63}};
    for (int band = 0; band < 4; ++band) {
        for (int cell = 0; cell < 10; ++cell) {
            for (int row = inkRows[band][0]; row <= inkRows[band][1]; ++row) {
                for (int column = 5; column <= 24; ++column) font[static_cast<std::uint16_t>(320 * row + 30 * cell + column)] = 15;
            }
        }
    }
}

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
    GlowingTitleFrame();

    // dx = 0 and dy = 30 at T = 0: the pens stand 30 rows lower.
    Page expected{};
    DrawText("INTRO", 106, 40, *PageD, expected, 127);
    DrawText("  KALVERN", 61, 110, *PageD, expected, 127);
    DrawText("GRAVOSPLINE", 61, 130, *PageD, expected, 127);
    BlurPage8(expected);
    EXPECT_TRUE(std::equal(expected.data(), expected.data() + PictureBytes, PageC->data()));

    // "K77k" at (115, 200) lies wholly below the drawable rows.
    EXPECT_TRUE(std::all_of(PageC->data() + 320 * 160, PageC->data() + PictureBytes, [](auto b) { return b == 0; }));
}

TEST_F(GlowingTitleTest, WithoutMusicTheLinesNeverTradePlaces)
{
    // Without music the row reads 0 (bit 3 clear) but the order test keeps
    // the first arrangement; the frame at T = 0 shows "GRAVOSPLINE" below.
    GlowingTitleFrame();
    Page swapped{};
    DrawText("INTRO", 106, 40, *PageD, swapped, 127);
    DrawText("  KALVERN", 61, 130, *PageD, swapped, 127);
    DrawText("GRAVOSPLINE 32", 43, 110, *PageD, swapped, 127);
    BlurPage8(swapped);
    EXPECT_FALSE(std::equal(swapped.data(), swapped.data() + PictureBytes, PageC->data()));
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
