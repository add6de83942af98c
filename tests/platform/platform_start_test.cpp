// Starting the platform with the run's settings: the outputs, the clock and
// the XMS pool they choose, the outputs' table, and the end without a
// display.
#include "platform/platform_start.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/output.h"
#include "platform/timer.h"
#include "platform/xms_manager.h"

namespace {

// Checks that StartPlatform puts a run's settings into effect and that outputs are found by role
// and name. Starting the platform changes state of the whole process and a missing display ends
// it, so those tests run in a child and report by exit code. The table tests stay in the test
// process and look up the names the command line uses.
TEST(PlatformStartTest, StartPlatformAppliesTheSettingsWithoutAWindow)
{
    // Fifty steps make exactly one second only at 50 frames a second, so the clock reading proves
    // the rate as well as the virtual clock.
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

// The exit with 0 is reached only if RequireDisplayOrHalt returns, and then the code fails the
// test.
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

TEST(OutputTableTest, EveryOutputTheCommandLineNamesIsThereInItsRoleOnly)
{
    for (const char* name : {"sdl", "none", "term"}) {
        const Output* video = FindOutput(OutputRole::Video, name);
        // An ASSERT, because the next line reads through the pointer.
        ASSERT_NE(video, nullptr) << name;
        EXPECT_EQ(std::string_view(video->name), name);
        EXPECT_EQ(FindOutput(OutputRole::Recording, name), nullptr) << name;
    }
    ASSERT_NE(FindOutput(OutputRole::Recording, "record"), nullptr);
    EXPECT_EQ(FindOutput(OutputRole::Video, "record"), nullptr) << "--video=record shows nothing of a recording";
    EXPECT_EQ(FindOutput(OutputRole::Video, "vga"), nullptr);
    // The key is role and name together: two roles may share a name, but a repeat within one role
    // would leave an entry that a lookup cannot tell from the other.
    std::set<std::pair<OutputRole, std::string>> names;
    for (const Output* output : OutputTable()) {
        EXPECT_TRUE(names.insert({output->role, output->name}).second) << output->name << " twice";
    }
}

TEST(OutputTableTest, OnlyTheTerminalReportsTheFramesItDrew)
{
    for (const char* name : {"sdl", "none", "term"}) {
        const Output* video = FindOutput(OutputRole::Video, name);
        ASSERT_NE(video, nullptr) << name;
        EXPECT_EQ(video->framesDrawn != nullptr, std::string_view(name) == "term") << name;
    }
    // An output without a counter gives no value rather than 0, so "not counted" and "none drawn"
    // stay apart.
    SelectVideoOutput(NullOutput);
    EXPECT_FALSE(VideoFramesDrawn().has_value()) << "--stats prints no drawn frames without the terminal";
}

}  // namespace
