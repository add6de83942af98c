/*
 * Checks the flash limiter by feeding it synthetic frames and measuring the light of what it lets
 * through. A test builds a palette, LimitFlash alters it in place for the given time, and
 * MeanLuminance of the screen through that palette gives the brightness shown. FlashLimit carries
 * the state from frame to frame, so each sequence uses one limit of its own and passes times that
 * rise. The tests cover the measure itself, slow fades that must pass untouched, flashes at
 * several frame rates, and how long a full swing takes.
 */
#include "platform/gentle_flashes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "platform/display.h"

namespace {

std::array<std::uint32_t, 256> Uniform(std::uint32_t colour)
{
    std::array<std::uint32_t, 256> colours{};
    colours.fill(colour);
    return colours;
}

// Expects 0 to 255; a larger level would spill into the neighbouring component. 128 gives
// 0x808080.
std::uint32_t Grey(int level)
{
    const auto v = static_cast<std::uint32_t>(level);
    return v << 16 | v << 8 | v;
}

// Shown luminances at their times, checked the way a viewer meets them:
// no two frames within a twentieth of a second differ by more than the step.
class ShownFrames {
public:
    // Times must not go backwards: frames are dropped from the front once they are older than the
    // window. The new frame is compared with each one left and not just with the last, since
    // several small steps one way can add up to a large change within the window.
    void Add(double seconds, double luminance)
    {
        while (!recent_.empty() && seconds - recent_.front().first > GentleWindowSeconds) recent_.pop_front();
        for (const auto& [t, l] : recent_) worst_ = std::max(worst_, std::abs(luminance - l));
        recent_.push_back({seconds, luminance});
    }
    double WorstChange() const { return worst_; }

private:
    std::deque<std::pair<double, double>> recent_;
    double worst_ = 0;
};

TEST(GentleFlashes, MeanLuminanceIsLinearLightWeightedAsRec709)
{
    std::vector<std::uint8_t> screen(ScreenBytes, 0);
    auto colours = Uniform(Grey(0));
    colours[1] = Grey(255);
    colours[2] = 0xFF0000;
    colours[3] = Grey(128);
    EXPECT_DOUBLE_EQ(MeanLuminance(screen.data(), colours.data()), 0.0);
    // Half the pixels are white and half black, so the mean is exactly one half.
    std::fill(screen.begin(), screen.begin() + ScreenBytes / 2, 1);
    EXPECT_NEAR(MeanLuminance(screen.data(), colours.data()), 0.5, 1e-12);
    std::fill(screen.begin(), screen.end(), 2);
    // Full red alone gives the red weight of Rec. 709.
    EXPECT_NEAR(MeanLuminance(screen.data(), colours.data()), 0.2126, 1e-12);
    std::fill(screen.begin(), screen.end(), 3);
    // Level 128 is about 0.502 of the range, but only 0.216 in linear light, so averaging the raw
    // levels would fail here.
    EXPECT_NEAR(MeanLuminance(screen.data(), colours.data()), 0.2158605, 1e-6);
}

TEST(GentleFlashes, ChangesWithinReachPassUnaltered)
{
    std::vector<std::uint8_t> screen(ScreenBytes);
    // The fixed seed gives the same picture in each run.
    std::mt19937 random(5);
    for (auto& pixel : screen) pixel = static_cast<std::uint8_t>(random());
    FlashLimit limit;
    // A fade from black to white over four seconds moves far slower than the limit.
    for (int frame = 0; frame <= 280; ++frame) {
        std::array<std::uint32_t, 256> colours{};
        // Each index fades to its own grey: index 255 reaches 127 at frame 140 and 255 at frame
        // 280, which is four seconds at 70 frames a second.
        for (int i = 0; i < 256; ++i) colours[i] = Grey(i * frame / 280);
        const auto before = colours;
        LimitFlash(limit, screen.data(), colours.data(), frame / 70.0);
        ASSERT_EQ(colours, before) << "frame " << frame;
    }
}

struct FlashCase {
    const char* name;
    double framesPerSecond;
    int framesDark;  // of each cycle, the rest bright
    int framesBright;
};

class GentleFlashCases : public ::testing::TestWithParam<FlashCase> {};

TEST_P(GentleFlashCases, NoShownChangeOverTheStepWithinATwentiethOfASecond)
{
    const FlashCase c = GetParam();
    std::vector<std::uint8_t> screen(ScreenBytes);
    for (int i = 0; i < ScreenBytes; ++i) screen[i] = static_cast<std::uint8_t>(i % 7);
    FlashLimit limit;
    ShownFrames shown;
    double brightest = 0;
    double darkest = 1;
    const int cycle = c.framesDark + c.framesBright;
    for (int frame = 0; frame < 4 * static_cast<int>(c.framesPerSecond); ++frame) {
        // A cycle starts dark: with 30 dark and 5 bright frames, frames 30 to 34 of each 35 are
        // bright, two flashes a second at 70.
        const bool bright = frame % cycle >= c.framesDark;
        std::array<std::uint32_t, 256> colours{};
        // The screen uses indices 0 to 6, so dark frames range from 20 to 44 and bright ones from
        // 200 to 248.
        for (int i = 0; i < 256; ++i) colours[i] = bright ? Grey(200 + 8 * (i % 7)) : Grey(20 + 4 * (i % 7));
        const double seconds = frame / c.framesPerSecond;
        LimitFlash(limit, screen.data(), colours.data(), seconds);
        const double luminance = MeanLuminance(screen.data(), colours.data());
        EXPECT_NEAR(luminance, limit.luminance, 1e-12) << "what the limit remembers is what was shown";
        shown.Add(seconds, luminance);
        // The first second is left out of the extremes, so that the start of the sequence does not
        // count as following the beat. The step is still checked from the first frame on.
        if (frame > c.framesPerSecond) {
            brightest = std::max(brightest, luminance);
            darkest = std::min(darkest, luminance);
        }
    }
    EXPECT_LE(shown.WorstChange(), GentleLuminanceStep) << c.name;
    // Softened, not stopped: the picture still follows the beat.
    if (c.framesBright * 2 >= static_cast<int>(c.framesPerSecond / 10)) {
        // Asked only where the bright run lasts about a twentieth of a second. Five frames at 70
        // qualify (10 against 7), a single one does not (2 against 7).
        EXPECT_GT(brightest - darkest, 0.05) << c.name;
    }
}

// The last argument names each case after its name field, which must therefore be unique and made
// of characters that a test name allows.
INSTANTIATE_TEST_SUITE_P(Flashes, GentleFlashCases,
                         ::testing::Values(FlashCase{"EveryOtherFrameAt70", 70, 1, 1},
                                           FlashCase{"TwiceASecondAt70", 70, 30, 5},
                                           FlashCase{"LongFlashesAt60", 60, 30, 30},
                                           FlashCase{"SlowFramesAt10", 10, 3, 2},
                                           FlashCase{"FastFramesAt1000", 1000, 200, 300}),
                         [](const ::testing::TestParamInfo<FlashCase>& info) { return info.param.name; });

TEST(GentleFlashes, AFlashRisesAndFallsAtTheLimitedPace)
{
    std::vector<std::uint8_t> screen(ScreenBytes, 9);
    FlashLimit limit;
    // Builds a fresh palette for each call, because LimitFlash overwrites it, and returns the
    // luminance that was really shown.
    auto show = [&](std::uint32_t colour, double seconds) {
        auto colours = Uniform(colour);
        LimitFlash(limit, screen.data(), colours.data(), seconds);
        return MeanLuminance(screen.data(), colours.data());
    };
    // Gives the limit a black frame to start from, so that the first white one counts as a change.
    show(Grey(0), 0);
    double seconds = 0;
    double rising = 0;
    while (rising < 0.999) {
        seconds += 1 / 70.0;
        rising = show(Grey(255), seconds);
        ASSERT_LT(seconds, 1.0) << "white reached within a second";
    }
    // Bounds the rise from both sides: the full swing takes more than 0.45 seconds but, by the
    // check in the loop, less than one.
    EXPECT_GT(seconds, 0.45) << "but no sooner than the limit lets it";
    const double top = seconds;
    double falling = 1;
    while (falling > 0.001) {
        seconds += 1 / 70.0;
        falling = show(Grey(0), seconds);
        ASSERT_LT(seconds - top, 1.0);
    }
    EXPECT_GT(seconds - top, 0.45);
}

}  // namespace
