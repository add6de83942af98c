// The long options: a table of command lines and what they give.
#include "driver/long_options.h"
#include "platform/usage_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform_start.h"
#include "platform/timer.h"

namespace {

// Turns short command lines into RunSettings and checks the fields, the refusals, the usage text
// and the effect of recording on the clock. Two tables drive the parsing tests: accepted lines
// carry a check of the fields, refused ones a piece of the expected message. Both go through
// Parse, which builds an argument vector in the shape main receives and hands it to
// ParseLongOptions. A refusal comes back as text in the error field, and an empty error means the
// line was accepted. The last test passes the settings on to StartPlatform and steps the virtual
// clock, each case in a process of its own.
RunSettings Parse(std::initializer_list<const char*> args)
{
    // The first word stands in the program name's place, so the options under test begin at
    // argv[1].
    std::vector<std::string> words{"demo"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings' own buffers, so they are taken only after the insert: a
    // later growth of words would leave them dangling. The reference matters too, since a copy
    // would be gone after each turn.
    for (std::string& word : words) argv.push_back(word.data());
    return ParseLongOptions(static_cast<int>(argv.size()), argv.data());
}

struct OptionCase {
    // The list only refers to its array, which lives as long as the table entry written with it.
    // An OptionCase built in a function and returned from it would be left pointing at a dead
    // array.
    std::initializer_list<const char*> args;
    // A lambda without captures converts to this pointer, so a check sees nothing but the settings
    // it is given.
    void (*check)(const RunSettings&);
};

// Rows that repeat an option pin down that the last one wins: --look=crt followed by --look=sharp
// gives Sharp.
const OptionCase Accepted[] = {
    {{},
     [](const RunSettings& o) {
         EXPECT_EQ(o.video, "sdl");
         EXPECT_EQ(o.audio, AudioBackend::Device);
         EXPECT_FALSE(o.virtualClock);
         EXPECT_FALSE(o.seed.has_value());
         EXPECT_EQ(o.xmsKb, 16384u);
         EXPECT_FALSE(o.stats || o.help || o.version || o.loop);
         // Empty stands for no file named. As --record= with nothing after it is refused, the two
         // cannot be confused; --part works the same way.
         EXPECT_EQ(o.recordFile, "");
         EXPECT_EQ(o.recordWidth, 1600u);
         EXPECT_EQ(o.recordHeight, 1200u);
         // Width and height hold values even when nobody asked for them, so only this flag tells
         // the default 1600 by 1200 from a size that was given.
         EXPECT_FALSE(o.recordSizeGiven);
         EXPECT_EQ(o.part, "");
         EXPECT_EQ(o.volume, 100u);
         EXPECT_EQ(o.audioDelayMs, 0);
         EXPECT_FALSE(o.card.has_value());
         EXPECT_EQ(o.look, Look::Sharp);
     }},
    {{"--look=crt"}, [](const RunSettings& o) { EXPECT_EQ(o.look, Look::Crt); }},
    {{"--look=crt:flat"}, [](const RunSettings& o) { EXPECT_EQ(o.look, Look::CrtFlat); }},
    {{"--look=crt", "--look=sharp"}, [](const RunSettings& o) { EXPECT_EQ(o.look, Look::Sharp); }},
    {{"--audio-delay=-1000"}, [](const RunSettings& o) { EXPECT_EQ(o.audioDelayMs, -1000); }},
    {{"--audio-delay=1000"}, [](const RunSettings& o) { EXPECT_EQ(o.audioDelayMs, 1000); }},
    {{"--audio-delay=250", "--audio-delay=-0"}, [](const RunSettings& o) { EXPECT_EQ(o.audioDelayMs, 0); }},
    {{"--audio-delay=-35"}, [](const RunSettings& o) { EXPECT_EQ(o.audioDelayMs, -35); }},
    {{"--video=none", "--audio=none"},
     [](const RunSettings& o) {
         EXPECT_EQ(o.video, "none");
         EXPECT_EQ(o.audio, AudioBackend::None);
     }},
    {{"--video=none", "--video=sdl"}, [](const RunSettings& o) { EXPECT_EQ(o.video, "sdl"); }},
    {{"--clock=virtual"},
     [](const RunSettings& o) {
         EXPECT_TRUE(o.virtualClock);
         EXPECT_EQ(o.framesPerSecond, 70u);
     }},
    {{"--clock=virtual:1000"},
     [](const RunSettings& o) {
         EXPECT_EQ(o.framesPerSecond, 1000u);
         // 1000 is the highest rate accepted; 1001 stands among the refused cases.
         EXPECT_TRUE(o.framesPerSecondGiven);
     }},
    {{"--clock=virtual:50", "--clock=virtual"},
     [](const RunSettings& o) {
         // The second --clock=virtual names no rate, so it takes back the 50 of the first as well
         // as the flag. If the flag stayed set, a recording would treat the rate as one the user
         // chose.
         EXPECT_EQ(o.framesPerSecond, 70u);
         EXPECT_FALSE(o.framesPerSecondGiven);
     }},
    {{"--video=term"},
     [](const RunSettings& o) {
         EXPECT_EQ(o.video, "term");
         EXPECT_EQ(o.terminalGraphics, TerminalGraphics::Detect);
     }},
    {{"--video=term:sixel"}, [](const RunSettings& o) { EXPECT_EQ(o.terminalGraphics, TerminalGraphics::Sixel); }},
    {{"--video=term:kitty", "--video=term:symbols"},
     [](const RunSettings& o) { EXPECT_EQ(o.terminalGraphics, TerminalGraphics::Symbols); }},
    {{"--video=term:kitty", "--video=none"},
     [](const RunSettings& o) {
         EXPECT_EQ(o.video, "none");
         // A later --video replaces the mode along with the name; otherwise kitty would linger
         // although the terminal is no longer used.
         EXPECT_EQ(o.terminalGraphics, TerminalGraphics::Detect);
     }},
    {{"--record=show.mkv", "--record-size=320x200"},
     [](const RunSettings& o) {
         // The name is all that follows the first equals sign, so the row after this one gets
         // a=b.mp4 whole.
         EXPECT_EQ(o.recordFile, "show.mkv");
         EXPECT_EQ(o.recordWidth, 320u);
         EXPECT_EQ(o.recordHeight, 200u);
         EXPECT_TRUE(o.recordSizeGiven);
     }},
    {{"--record=a=b.mp4"}, [](const RunSettings& o) { EXPECT_EQ(o.recordFile, "a=b.mp4"); }},
    {{"--part=voxel-landscape", "--loop", "--volume=0", "--card=7"},
     [](const RunSettings& o) {
         EXPECT_EQ(o.part, "voxel-landscape");
         EXPECT_TRUE(o.loop);
         EXPECT_EQ(o.volume, 0u);
         // The card is optional, and an empty optional never equals a number, so this checks both
         // that it was set and that it is 7.
         EXPECT_EQ(o.card, 7u);
     }},
    {{"--clock=virtual:1"}, [](const RunSettings& o) { EXPECT_EQ(o.framesPerSecond, 1u); }},
    {{"--gentle"}, [](const RunSettings& o) { EXPECT_TRUE(o.gentle); }},
    {{"--clock=virtual:30", "--clock=real"}, [](const RunSettings& o) { EXPECT_FALSE(o.virtualClock); }},
    {{"--seed=0"}, [](const RunSettings& o) { EXPECT_EQ(o.seed, 0u); }},
    {{"--seed=4294967295"}, [](const RunSettings& o) { EXPECT_EQ(o.seed, 4294967295u); }},
    {{"--xms=0"}, [](const RunSettings& o) { EXPECT_EQ(o.xmsKb, 0u); }},
    {{"--xms=780"}, [](const RunSettings& o) { EXPECT_EQ(o.xmsKb, 780u); }},
    {{"--stats", "--help", "--version"},
     [](const RunSettings& o) {
         // Neither --help nor --version ends the parsing: all three flags must be set together.
         EXPECT_TRUE(o.stats);
         EXPECT_TRUE(o.help);
         EXPECT_TRUE(o.version);
     }},
    // The original's arguments are left to its own loop, and so is the
    // directory after -D, whatever it looks like.
    {{"-s", "/TxVo", "-H", "?", "-D", "--video=none", "/d", "--xms=0", "-video=none"},
     [](const RunSettings& o) {
         // The word after /d is passed over just like the one after -D, so --xms=0 leaves the
         // 16384 in place. With a single dash, -video=none is no long option and raises no error
         // either.
         EXPECT_EQ(o.video, "sdl");
         EXPECT_EQ(o.xmsKb, 16384u);
     }},
};

TEST(LongOptionsTest, AcceptedCommandLines)
{
    for (const OptionCase& c : Accepted) {
        const RunSettings options = Parse(c.args);
        // The checks fail inside lambdas, so the trace adds the command line that led there. It
        // lasts until the end of the loop turn.
        std::string line;
        for (const char* arg : c.args) line += std::string(arg) + " ";
        SCOPED_TRACE(line);
        EXPECT_EQ(options.error, "");
        c.check(options);
    }
}

struct RejectedCase {
    // Must appear in the message exactly as typed, down to the trailing space of "--seed=12 ".
    const char* arg;
    const char* reason;  // part of the message
};

TEST(LongOptionsTest, MalformedLongOptionsAreErrorsThatNameThem)
{
    // Many rows sit just past a limit: 101 for the volume, 8 for the card, 7682 as the next even
    // width after 7680. A delay of 4294967296 is 2^32, which cut to 32 bits would be 0 and pass as
    // valid.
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
        {"--audio-delay=1001", "-1000 to 1000"},
        {"--audio-delay=-1001", "-1000 to 1000"},
        {"--audio-delay=", "-1000 to 1000"},
        {"--audio-delay", "-1000 to 1000"},
        {"--audio-delay=+20", "-1000 to 1000"},
        {"--audio-delay=--20", "-1000 to 1000"},
        {"--audio-delay=-", "-1000 to 1000"},
        {"--audio-delay=20ms", "-1000 to 1000"},
        {"--audio-delay=0.5", "-1000 to 1000"},
        {"--audio-delay=4294967296", "-1000 to 1000"},
        {"--look=", "--look=sharp, --look=crt or --look=crt:flat"},
        {"--look", "--look=sharp, --look=crt or --look=crt:flat"},
        {"--look=CRT", "--look=sharp, --look=crt or --look=crt:flat"},
        {"--look=crt:", "--look=sharp, --look=crt or --look=crt:flat"},
        {"--look=crt:curved", "--look=sharp, --look=crt or --look=crt:flat"},
        {"--look=vga", "--look=sharp, --look=crt or --look=crt:flat"},
        {"--card=0", "1 to 7"},
        {"--card=8", "1 to 7"},
        {"--loop=yes", "takes no value"},
        {"--gentle=1", "takes no value"},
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
        // The -s in front shows that the parser walks past a word it does not own and still
        // reaches the malformed one.
        const RunSettings options = Parse({"-s", c.arg});
        // The quotes matter: a bare --video would also be found in the hint --video=sdl, even if
        // the message never named the argument.
        EXPECT_NE(options.error.find(std::string("\"") + c.arg + "\""), std::string::npos) << options.error;
        EXPECT_NE(options.error.find(c.reason), std::string::npos) << c.arg << ": " << options.error;
    }
    EXPECT_NE(Parse({"--seed=x", "--video=vga"}).error.find("--seed=x"), std::string::npos)
        << "the first malformed option is the one reported";
}

TEST(LongOptionsTest, UsageNamesEveryOption)
{
    const std::string usage = UsageText();
    // MODE and LOOK are placeholders in the text, so the words they stand for are looked up
    // separately.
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
                               "--audio-delay=MS",
                               "--part=NAME",
                               "--loop",
                               "--gentle",
                               "--look=LOOK",
                               "crt:flat",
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

TEST(LongOptionsTest, RecordingRunsTheVirtualClockAtSixtyFramesUnlessGivenARate)
{
    struct Case {
        std::initializer_list<const char*> args;
        // Both the rate expected and the number of steps that must add up to one second.
        std::uint32_t framesPerSecond;
    };
    const Case cases[] = {
        {{"--video=none", "--record=/tmp/x.mkv"}, 60},
        {{"--video=none", "--clock=real", "--record=/tmp/x.mkv"}, 60},
        {{"--video=none", "--clock=virtual", "--record=/tmp/x.mkv"}, 60},
        {{"--video=none", "--clock=virtual:25", "--record=/tmp/x.mkv"}, 25},
    };
    for (const Case& c : cases) {
        // StartPlatform changes state of the whole process, so each case runs in a child and
        // leaves nothing to the next. Exit code 42 cannot be mistaken for an ordinary 0 or 1.
        // Recording overrides --clock=real and turns the default 70 into 60, while a given 25
        // stays. The comparison with 1.0 is exact, so a clock that added up rounded fractions
        // could miss it.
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

}  // namespace
