// The long options: a table of command lines and what they give.
#include "platform/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/timer.h"
#include "platform/xms_manager.h"

namespace {

PlatformOptions Parse(std::initializer_list<const char*> args)
{
    std::vector<std::string> words{"demo"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return ParsePlatformOptions(static_cast<int>(argv.size()), argv.data());
}

struct OptionCase {
    std::initializer_list<const char*> args;
    void (*check)(const PlatformOptions&);
};

const OptionCase Accepted[] = {
    {{}, [](const PlatformOptions& o) {
         EXPECT_EQ(o.video, VideoBackend::Sdl);
         EXPECT_EQ(o.audio, AudioBackend::Sdl);
         EXPECT_FALSE(o.virtualClock);
         EXPECT_FALSE(o.seed.has_value());
         EXPECT_EQ(o.xmsKb, 16384u);
         EXPECT_FALSE(o.stats || o.help || o.version);
     }},
    {{"--video=none", "--audio=none"}, [](const PlatformOptions& o) {
         EXPECT_EQ(o.video, VideoBackend::None);
         EXPECT_EQ(o.audio, AudioBackend::None);
     }},
    {{"--video=none", "--video=sdl"}, [](const PlatformOptions& o) { EXPECT_EQ(o.video, VideoBackend::Sdl); }},
    {{"--clock=virtual"}, [](const PlatformOptions& o) {
         EXPECT_TRUE(o.virtualClock);
         EXPECT_EQ(o.framesPerSecond, 70u);
     }},
    {{"--clock=virtual:1000"}, [](const PlatformOptions& o) { EXPECT_EQ(o.framesPerSecond, 1000u); }},
    {{"--clock=virtual:1"}, [](const PlatformOptions& o) { EXPECT_EQ(o.framesPerSecond, 1u); }},
    {{"--clock=virtual:30", "--clock=real"}, [](const PlatformOptions& o) { EXPECT_FALSE(o.virtualClock); }},
    {{"--seed=0"}, [](const PlatformOptions& o) { EXPECT_EQ(o.seed, 0u); }},
    {{"--seed=4294967295"}, [](const PlatformOptions& o) { EXPECT_EQ(o.seed, 4294967295u); }},
    {{"--xms=0"}, [](const PlatformOptions& o) { EXPECT_EQ(o.xmsKb, 0u); }},
    {{"--xms=780"}, [](const PlatformOptions& o) { EXPECT_EQ(o.xmsKb, 780u); }},
    {{"--stats", "--help", "--version"}, [](const PlatformOptions& o) {
         EXPECT_TRUE(o.stats);
         EXPECT_TRUE(o.help);
         EXPECT_TRUE(o.version);
     }},
    // The original's arguments are left to its own loop, and so is the
    // directory after -D, whatever it looks like.
    {{"-s", "/TxVo", "-H", "?", "-D", "--video=none", "/d", "--xms=0", "-video=none"},
     [](const PlatformOptions& o) {
         EXPECT_EQ(o.video, VideoBackend::Sdl);
         EXPECT_EQ(o.xmsKb, 16384u);
     }},
};

TEST(OptionsTest, AcceptedCommandLines)
{
    for (const OptionCase& c : Accepted) {
        const PlatformOptions options = Parse(c.args);
        std::string line;
        for (const char* arg : c.args) line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(options.error, "");
        c.check(options);
    }
}

struct RejectedCase {
    const char* arg;
    const char* reason;  // part of the message
};

TEST(OptionsTest, MalformedLongOptionsAreErrorsThatNameThem)
{
    const RejectedCase cases[] = {
        {"--video=vga", "--video=sdl or --video=none"},
        {"--video", "--video=sdl or --video=none"},
        {"--audio=gus", "--audio=sdl or --audio=none"},
        {"--clock=fast", "--clock=real or --clock=virtual[:FPS]"},
        {"--clock=virtual:0", "1 to 1000"},
        {"--clock=virtual:1001", "1 to 1000"},
        {"--clock=virtual:", "1 to 1000"},
        {"--clock=virtual:7x", "1 to 1000"},
        {"--seed=", "seed"},
        {"--seed=-1", "seed"},
        {"--seed=4294967296", "seed"},
        {"--seed=12 ", "seed"},
        {"--xms=big", "KB"},
        {"--xms=4194305", "KB"},
        {"--stats=yes", "takes no value"},
        {"--help=me", "takes no value"},
        {"--vidoe=none", "unknown option"},
        {"--", "unknown option"},
    };
    for (const RejectedCase& c : cases) {
        const PlatformOptions options = Parse({"-s", c.arg});
        EXPECT_NE(options.error.find(std::string("\"") + c.arg + "\""), std::string::npos) << options.error;
        EXPECT_NE(options.error.find(c.reason), std::string::npos) << c.arg << ": " << options.error;
    }
    EXPECT_NE(Parse({"--seed=x", "--video=vga"}).error.find("--seed=x"), std::string::npos)
        << "the first malformed option is the one reported";
}

TEST(OptionsTest, UsageNamesEveryOption)
{
    const std::string usage(PlatformUsageText());
    for (const char* option : {"--video=sdl|none", "--audio=sdl|none", "--clock=real", "--clock=virtual[:FPS]",
                               "--seed=N", "--xms=KB", "--stats", "--help", "--version", "standard error"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

TEST(OptionsTest, StartPlatformAppliesTheOptionsWithoutAWindow)
{
    EXPECT_EXIT(
        {
            const PlatformOptions options = Parse({"--video=none", "--clock=virtual:50", "--xms=0", "--seed=3"});
            StartPlatform(options);
            RequireDisplayOrHalt();  // --video=none needs no display
            const bool applied = Options().seed == 3u && Options().video == VideoBackend::None &&
                                 ClockIsVirtual() && !XmsManagerPresent();
            std::exit(applied ? 42 : 1);
        },
        ::testing::ExitedWithCode(42), "");
}

TEST(OptionsTest, NoDisplayEndsWithCode1AndNamesVideoNone)
{
    // SDL's offscreen driver is what SDL falls back to without a display.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            SetConsoleMirror(ConsoleMirror::Stream, 2);
            RequireDisplayOrHalt();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "^No display found: run with --video=none to play without a window\\.\n$");
}

}  // namespace
