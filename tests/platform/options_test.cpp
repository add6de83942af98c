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

// Checks how a command line becomes PlatformOptions and how StartPlatform puts them to work. Parse
// adds a program name in front and passes on pointers to strings that end with the call, so a
// result read later must not point into them. Two tables feed it: accepted lines, each with a
// check of the result, and malformed options, each with a piece of the expected message. Tests
// that start the platform run in a child, since the clock, the outputs and the XMS pool belong to
// the whole process.
PlatformOptions Parse(std::initializer_list<const char*> args)
{
    std::vector<std::string> words{"demo"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken once words is complete; a word added later could move the strings and
    // leave argv dangling. No null pointer closes the list, so the count alone bounds it.
    for (std::string& word : words) argv.push_back(word.data());
    return ParsePlatformOptions(static_cast<int>(argv.size()), argv.data());
}

struct OptionCase {
    // The list only refers to its words. The array behind it lasts as long as the table because
    // the entry is initialized in place; a copied OptionCase would not extend its life.
    std::initializer_list<const char*> args;
    // A plain function pointer, so a check captures nothing and sees just the options it is given.
    void (*check)(const PlatformOptions&);
};

const OptionCase Accepted[] = {
    {{},
     [](const PlatformOptions& o) {
         // With no arguments these are the defaults, and a change to one of them has to be made
         // here too.
         EXPECT_EQ(o.video, VideoBackend::Sdl);
         EXPECT_EQ(o.audio, AudioBackend::Sdl);
         EXPECT_FALSE(o.virtualClock);
         // No seed differs from --seed=0, which gives a seed of 0; the optional keeps the two
         // apart, as it does for the card.
         EXPECT_FALSE(o.seed.has_value());
         EXPECT_EQ(o.xmsKb, 16384u);
         EXPECT_FALSE(o.stats || o.help || o.version || o.loop);
         EXPECT_EQ(o.recordFile, "");
         EXPECT_EQ(o.recordWidth, 1600u);
         EXPECT_EQ(o.recordHeight, 1200u);
         // Tells the default 1600x1200 from the same size asked for on the command line.
         EXPECT_FALSE(o.recordSizeGiven);
         EXPECT_EQ(o.part, "");
         EXPECT_EQ(o.volume, 100u);
         EXPECT_FALSE(o.card.has_value());
     }},
    {{"--video=none", "--audio=none"},
     [](const PlatformOptions& o) {
         EXPECT_EQ(o.video, VideoBackend::None);
         EXPECT_EQ(o.audio, AudioBackend::None);
     }},
    {{"--video=none", "--video=sdl"}, [](const PlatformOptions& o) { EXPECT_EQ(o.video, VideoBackend::Sdl); }},
    {{"--clock=virtual"},
     [](const PlatformOptions& o) {
         EXPECT_TRUE(o.virtualClock);
         EXPECT_EQ(o.framesPerSecond, 70u);
     }},
    {{"--clock=virtual:1000"},
     [](const PlatformOptions& o) {
         EXPECT_EQ(o.framesPerSecond, 1000u);
         EXPECT_TRUE(o.framesPerSecondGiven);
     }},
    {{"--clock=virtual:50", "--clock=virtual"},
     [](const PlatformOptions& o) {
         // The later option replaces the earlier one as a whole: the rate goes from 50 back to 70,
         // and the mark that a rate was given is cleared.
         EXPECT_EQ(o.framesPerSecond, 70u);
         EXPECT_FALSE(o.framesPerSecondGiven);
     }},
    {{"--video=term"},
     [](const PlatformOptions& o) {
         EXPECT_EQ(o.video, VideoBackend::Terminal);
         EXPECT_EQ(o.terminalGraphics, TerminalGraphics::Detect);
     }},
    {{"--video=term:sixel"}, [](const PlatformOptions& o) { EXPECT_EQ(o.terminalGraphics, TerminalGraphics::Sixel); }},
    {{"--video=term:kitty", "--video=term:symbols"},
     [](const PlatformOptions& o) { EXPECT_EQ(o.terminalGraphics, TerminalGraphics::Symbols); }},
    {{"--video=term:kitty", "--video=none"},
     [](const PlatformOptions& o) {
         EXPECT_EQ(o.video, VideoBackend::None);
         // Leaving the terminal output also drops the kitty mode chosen with it, so nothing of the
         // earlier option remains.
         EXPECT_EQ(o.terminalGraphics, TerminalGraphics::Detect);
     }},
    {{"--record=show.mkv", "--record-size=320x200"},
     [](const PlatformOptions& o) {
         EXPECT_EQ(o.recordFile, "show.mkv");
         EXPECT_EQ(o.recordWidth, 320u);
         EXPECT_EQ(o.recordHeight, 200u);
         EXPECT_TRUE(o.recordSizeGiven);
     }},
    {{"--record=a=b.mp4"}, [](const PlatformOptions& o) { EXPECT_EQ(o.recordFile, "a=b.mp4"); }},
    {{"--part=voxel-landscape", "--loop", "--volume=0", "--card=7"},
     [](const PlatformOptions& o) {
         EXPECT_EQ(o.part, "voxel-landscape");
         EXPECT_TRUE(o.loop);
         // 0 is a valid volume, the lowest, and 7 is the highest card; the rejected cases try -5
         // and 101, and 0 and 8.
         EXPECT_EQ(o.volume, 0u);
         EXPECT_EQ(o.card, 7u);
     }},
    {{"--clock=virtual:1"}, [](const PlatformOptions& o) { EXPECT_EQ(o.framesPerSecond, 1u); }},
    {{"--clock=virtual:30", "--clock=real"}, [](const PlatformOptions& o) { EXPECT_FALSE(o.virtualClock); }},
    {{"--seed=0"}, [](const PlatformOptions& o) { EXPECT_EQ(o.seed, 0u); }},
    {{"--seed=4294967295"}, [](const PlatformOptions& o) { EXPECT_EQ(o.seed, 4294967295u); }},
    {{"--xms=0"}, [](const PlatformOptions& o) { EXPECT_EQ(o.xmsKb, 0u); }},
    {{"--xms=780"}, [](const PlatformOptions& o) { EXPECT_EQ(o.xmsKb, 780u); }},
    {{"--stats", "--help", "--version"},
     [](const PlatformOptions& o) {
         EXPECT_TRUE(o.stats);
         EXPECT_TRUE(o.help);
         EXPECT_TRUE(o.version);
     }},
    // The original's arguments are left to its own loop, and so is the
    // directory after -D, whatever it looks like.
    {{"-s", "/TxVo", "-H", "?", "-D", "--video=none", "/d", "--xms=0", "-video=none"},
     [](const PlatformOptions& o) {
         // The words after -D and /d are taken as directories, so --video=none and --xms=0 change
         // nothing there, and -video=none has one dash too few for a long option. Both values stay
         // at their defaults.
         EXPECT_EQ(o.video, VideoBackend::Sdl);
         EXPECT_EQ(o.xmsKb, 16384u);
     }},
};

TEST(OptionsTest, AcceptedCommandLines)
{
    for (const OptionCase& c : Accepted) {
        const PlatformOptions options = Parse(c.args);
        // The checks print no arguments of their own, so the joined line goes into the trace to
        // tell which entry failed.
        std::string line;
        for (const char* arg : c.args) line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        // An empty error is the sign of an accepted line.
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
    // Several entries sit just past a limit: 1001 frames, 4294967296 as the first number beyond 32
    // bits, 4194305 as one KB over 4 GB, and 7682 as the next even width after 7680. Others, such
    // as "7x" and "12 " with its trailing space, show that the whole value has to be a number.
    const RejectedCase cases[] = {
        {"--video=vga", "--video=term[:symbols|sixel|kitty]"},
        {"--video", "--video=sdl, --video=none"},
        {"--video=term:ascii", "--video=term[:symbols|sixel|kitty]"},
        {"--record", "--record=FILE"},
        {"--record=", "--record=FILE"},
        {"--record-size=321x200", "both even"},
        {"--record-size=0x0", "both even"},
        {"--record-size=640", "WxH"},
        {"--record-size=7682x4320", "7680"},
        {"--part=", "--part=NAME"},
        {"--volume=101", "0 to 100"},
        {"--volume=-5", "0 to 100"},
        {"--card=0", "1 to 7"},
        {"--card=8", "1 to 7"},
        {"--loop=yes", "takes no value"},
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
        // The -s in front shows that an argument the long options leave alone does not end the
        // search for them.
        const PlatformOptions options = Parse({"-s", c.arg});
        // The message has to quote the argument exactly as typed, so that even a trailing space
        // can be seen.
        EXPECT_NE(options.error.find(std::string("\"") + c.arg + "\""), std::string::npos) << options.error;
        EXPECT_NE(options.error.find(c.reason), std::string::npos) << c.arg << ": " << options.error;
    }
    // Both options are malformed; parsing keeps the first error and does not overwrite it with the
    // one for --video=vga.
    EXPECT_NE(Parse({"--seed=x", "--video=vga"}).error.find("--seed=x"), std::string::npos)
        << "the first malformed option is the one reported";
}

TEST(OptionsTest, UsageNamesEveryOption)
{
    const std::string usage(PlatformUsageText());
    // The pieces are matched letter for letter, so rewording or rewrapping the usage text can fail
    // here: "symbols, sixel or" has to stay on one line.
    for (const char* option : {"--video=sdl|none",
                               "--video=term[:MODE]",
                               "symbols, sixel or",
                               "--audio=sdl|none",
                               "--clock=real",
                               "--clock=virtual[:FPS]",
                               "--seed=N",
                               "--xms=KB",
                               "--stats",
                               "--card=N",
                               "--volume=0..100",
                               "--part=NAME",
                               "--loop",
                               "--record=FILE",
                               "--record-size=WxH",
                               ".mp4",
                               ".mkv",
                               ".webm",
                               "--help",
                               "--version",
                               "standard error"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

TEST(OptionsTest, StartPlatformAppliesTheOptionsWithoutAWindow)
{
    // Code 42 means that all the settings arrived; an ordinary exit with 0 or 1 cannot be mistaken
    // for it. A pool of 0 KB has to leave no XMS manager at all.
    EXPECT_EXIT(
        {
            const PlatformOptions options = Parse({"--video=none", "--clock=virtual:50", "--xms=0", "--seed=3"});
            StartPlatform(options);
            RequireDisplayOrHalt();  // --video=none needs no display
            const bool applied = Options().seed == 3u && Options().video == VideoBackend::None && ClockIsVirtual() &&
                !XmsManagerPresent();
            std::exit(applied ? 42 : 1);
        },
        ::testing::ExitedWithCode(42), "");
}

TEST(OptionsTest, RecordingRunsTheVirtualClockAtSixtyFramesUnlessGivenARate)
{
    struct Case {
        std::initializer_list<const char*> args;
        // Both the expected rate and the number of steps the child makes.
        std::uint32_t framesPerSecond;
    };
    // Recording overrules --clock=real and replaces the 70 of a bare --clock=virtual by 60, while
    // a rate that was typed, 25, stays. For this the parser keeps framesPerSecondGiven next to the
    // rate.
    const Case cases[] = {
        {{"--video=none", "--record=/tmp/x.mkv"}, 60},
        {{"--video=none", "--clock=real", "--record=/tmp/x.mkv"}, 60},
        {{"--video=none", "--clock=virtual", "--record=/tmp/x.mkv"}, 60},
        {{"--video=none", "--clock=virtual:25", "--record=/tmp/x.mkv"}, 25},
    };
    for (const Case& c : cases) {
        // 60 steps at 60 frames, or 25 at 25, have to give exactly 1.0. The comparison allows no
        // rounding, so a clock that added up rounded sixtieths could fail.
        EXPECT_EXIT(
            {
                StartPlatform(Parse(c.args));
                for (std::uint32_t i = 0; i < c.framesPerSecond; ++i) AdvanceVirtualClock();
                // One second of frames is one second of the clock.
                std::exit(ClockIsVirtual() && ClockSeconds() == 1.0 ? 42 : 1);
            },
            ::testing::ExitedWithCode(42), "")
            << c.framesPerSecond;
    }
}

// The child never calls StartPlatform, so the window has to be the output in force from the start.
// The driver variable is set before SDL starts its video, which is when SDL reads it.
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
