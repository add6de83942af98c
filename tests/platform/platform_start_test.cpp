// Starting the platform with the run's settings: the outputs, the clock and
// the XMS pool they choose, and the end without a display.
#include "platform/platform_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

#include "platform/console.h"
#include "platform/output.h"
#include "platform/timer.h"
#include "platform/xms_manager.h"

namespace {

TEST(PlatformStartTest, StartPlatformAppliesTheSettingsWithoutAWindow)
{
    EXPECT_EXIT(
        {
            StartPlatform({.video = "none", .virtualClock = true, .framesPerSecond = 50, .xmsKb = 0});
            RequireDisplayOrHalt();  // --video=none needs no display
            for (int i = 0; i < 50; ++i) AdvanceVirtualClock();
            const bool applied = std::string_view(VideoOutput().name) == "none" && ClockIsVirtual() &&
                ClockSeconds() == 1.0 && !XmsManagerPresent();
            std::exit(applied ? 42 : 1);
        },
        ::testing::ExitedWithCode(42), "");
}

TEST(PlatformStartTest, NoDisplayEndsWithCode1AndNamesVideoNone)
{
    // SDL's offscreen driver is what SDL falls back to without a display.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            StartPlatform({});  // the window, as without options
            SetConsoleMirror(ConsoleMirror::Stream, 2);
            RequireDisplayOrHalt();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "^No display found: run with --video=none to play without a window\\.\n$");
}

}  // namespace
