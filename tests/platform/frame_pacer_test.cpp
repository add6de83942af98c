// The frame loop's pace: a window without vsync presents no more often than
// its display refreshes, a window whose presents wait is left alone, and
// without a window the real clock keeps the frame rate while the virtual
// clock runs flat out.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/output.h"
#include "platform/platform_start.h"
#include "platform/timer.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

int shownFrames = 0;
std::chrono::milliseconds presentTakes{0};
// When the last present ended.
SteadyClock::time_point lastShown;

const Output FakeWindow{
    .name = "fake",
    .open = [] { return true; },
    .show =
        [](const PresentedFrame&) {
            ++shownFrames;
            std::this_thread::sleep_for(presentTakes);
            lastShown = SteadyClock::now();
        },
};

// Presents as fast as the loop can for the given wall time; frames shown.
int PresentFor(std::chrono::milliseconds wallTime)
{
    const int before = shownFrames;
    int presents = 0;
    const SteadyClock::time_point end = SteadyClock::now() + wallTime;
    while (SteadyClock::now() < end) {
        Present();
        ++presents;
    }
    return WindowIsOpen() ? shownFrames - before : presents;
}

class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override { presentTakes = std::chrono::milliseconds{0}; }
    void TearDown() override
    {
        SetTextMode();
        SelectVideoOutput(NullOutput);
        UseRealClock();
    }
    // The platform without a window or sound on the virtual clock or the
    // real one at its default rate.
    static void Start(bool virtualClock)
    {
        StartPlatform({.video = "none", .audio = AudioBackend::None, .virtualClock = virtualClock});
    }
    static void OpenFakeWindow(bool vsync, std::uint32_t refreshHz)
    {
        SelectVideoOutput(FakeWindow);
        SetGraphicsMode();
        ASSERT_TRUE(WindowIsOpen());
        SetDisplayTiming(vsync, refreshHz);
    }
};

TEST_F(FramePacerTest, WithoutVsyncOneSecondAt60HzPresentsAtMost61Frames)
{
    // On the virtual clock, where nothing but the display holds the loop back.
    Start(true);
    OpenFakeWindow(false, 60);
    const int frames = PresentFor(std::chrono::seconds(1));
    EXPECT_LE(frames, 61);
    EXPECT_GE(frames, 30) << "the cap waits for the next refresh, not longer";
}

TEST_F(FramePacerTest, AnUnknownRefreshRateIsTakenAs60Hz)
{
    Start(true);
    OpenFakeWindow(false, 0);
    EXPECT_LE(PresentFor(std::chrono::milliseconds(500)), 31);
}

TEST_F(FramePacerTest, VsyncThatDoesNotWaitIsFoundOutAndCapped)
{
    Start(true);
    OpenFakeWindow(true, 60);
    EXPECT_LE(PresentFor(std::chrono::milliseconds(500)), 31 + 17);
}

TEST_F(FramePacerTest, PresentsThatWaitForTheDisplayAreNotHeldBackFurther)
{
    // Presents of 17 ms on a display claimed at 50 Hz, as a present that
    // waits for the blank after a short frame takes: Present returns right
    // after each, where a cap would first sleep about 3 ms.
    Start(true);
    OpenFakeWindow(true, 50);
    presentTakes = std::chrono::milliseconds{17};
    std::vector<double> waits;
    for (int frame = 0; frame < 40; ++frame) {
        Present();
        waits.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - lastShown).count());
    }
    std::sort(waits.begin(), waits.end());
    EXPECT_LT(waits[waits.size() / 2], 1.0) << "ms from a present's end to Present's return";
}

TEST_F(FramePacerTest, WithoutAWindowTheRealClockKeepsTheFrameRate)
{
    // Half a second at 70 frames a second: 35 frames.
    Start(false);
    const int frames = PresentFor(std::chrono::milliseconds(500));
    EXPECT_LE(frames, 36);
    EXPECT_GE(frames, 17);
}

TEST_F(FramePacerTest, WithoutAWindowTheVirtualClockRunsFlatOut)
{
    Start(true);
    EXPECT_GT(PresentFor(std::chrono::milliseconds(100)), 1000);
}

}  // namespace
