// The demo binary's start: banner, argument count, options, exit codes,
// and the check for a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_demo.h"

namespace {

const std::vector<std::string> Headless = {"--video=none", "--audio=none", "--clock=virtual", "--seed=1"};

// Headless goes first, so a case that ends in a bare "-D" leaves it last on the command line, with
// no value after it.
std::vector<std::string> With(std::vector<std::string> arguments)
{
    std::vector<std::string> all = Headless;
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

TEST(Startup, BannerThenArgumentCountOnTheLineBelow)
{
    ScratchDirectory dir;
    DemoRun run = RunDemo(With({"-D", dir.path()}), "7");
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    // Four headless arguments, "-D" and its value make the 6. A match at position 0 also means
    // that nothing is printed before the banner.
    EXPECT_EQ(run.out.rfind("Vortan PI-mode V3.1415\n6\n", 0), 0u) << run.out;
}

// The output is a part that standard output must contain, not the whole of it: the banner is
// printed there too.
struct EndCase {
    std::vector<std::string> arguments;
    int code;
    std::string output;
};

TEST(Startup, OptionErrorsAndTheGreetingEndBeforeAnyFileIsWritten)
{
    ScratchDirectory dir;
    // In the first case the first -D is complete and the second lacks its value, so a good
    // directory given earlier does not prevent the 100. The missing directory is reported with a
    // slash added to the name as it was given.
    const EndCase cases[] = {
        {{"-D", dir.path(), "-D"}, 100, "You must spesify where temporary files should be stored!!\n"},
        {{"-D", ""}, 100, "You must spesify where temporary files should be stored!!\n"},
        {{"-D", dir.path() + "/missing"},
         200,
         dir.path() + "/missing/\nBiip.... wRoNg! that directory or drive does not exist!\n"},
        {{"-D", dir.path(), "/TxVo"}, 0, "TxVo32 sends his LoVe\n"},
        {{"-D", dir.path(), "-TxVo"}, 0, "TxVo32 sends his LoVe\n"},
    };
    for (const EndCase& c : cases) {
        DemoRun run = RunDemo(With(c.arguments), "7");
        EXPECT_EQ(run.exitCode, c.code) << run.out << run.err;
        EXPECT_NE(run.out.find(c.output), std::string::npos) << run.out;
        // The directory is shared by the cases, so a file left by one of them would fail the later
        // ones as well.
        EXPECT_TRUE(dir.Files().empty()) << "no temporary file before the options are read";
    }
}

TEST(Startup, NoDisplayIsReportedAfterTheOptionsAndBeforeTheFiles)
{
    ScratchDirectory dir;
    // Removing the variables makes a desktop session look like a machine without a display.
    const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    DemoRun run = RunDemo({"--audio=none", "-D", dir.path()}, "7", noDisplay);
    EXPECT_EQ(run.exitCode, 1);
    // The hint may come on either stream here; what matters is that it names the way out.
    EXPECT_NE((run.out + run.err).find("--video=none"), std::string::npos) << run.out << run.err;
    EXPECT_TRUE(dir.Files().empty());

    // The option loop's own ends come first.
    run = RunDemo({"--audio=none", "-D"}, "7", noDisplay);
    // Both mistakes are present in this run. Getting 100 and not 1 shows that the missing -D value
    // is found before the display is looked for.
    EXPECT_EQ(run.exitCode, 100);
}

TEST(Startup, NoArgumentsCountZeroAndNoDirectoryIsMadeBeforeTheDisplayCheck)
{
    ScratchDirectory tmp;
    // TMPDIR points into the scratch directory, so a private directory made too early and left
    // behind would show up in its listing.
    DemoRun run = RunDemo({}, "", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "TMPDIR=" + tmp.path()});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("Vortan PI-mode V3.1415\n0\n", 0), 0u) << run.out;
    EXPECT_TRUE(tmp.Files().empty());
}

TEST(Startup, WithoutDirectoryOptionAPrivateDirectoryIsUsedAndGoesAtTheEnd)
{
    // "17": sound chosen, then a key left waiting: the module is loaded and
    // deleted, and every effect ends after its first frame. "7": without
    // sound module.tmp is never loaded; it goes with the directory.
    for (const char* keys : {"17", "7"}) {
        ScratchDirectory tmp;
        // No -D is passed, so the program has to choose its own place under TMPDIR. The listing is
        // read after it has ended and must be empty again.
        DemoRun run = RunDemo(Headless, keys, {"TMPDIR=" + tmp.path()});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(tmp.Files().empty()) << "keys " << keys;
    }
}

TEST(Startup, LongOptionsForHelpVersionAndMistakes)
{
    DemoRun help = RunDemo({"--help"}, "");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--video", "--audio", "--clock", "--seed", "--xms", "--stats", "-D", "--part", "--loop", "--card", "--volume",
          "--audio-delay", "any key", "Alt+Enter, F11", "F9", "F12", "closing the window"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // Walks the help text line by line and holds each line to 80 characters, the newline not
    // counted. For "ab\ncd" the end is 2 and the next start 3; then no newline is found, substr
    // stops at the end of the text, and start becomes the size, 5, which ends the loop.
    std::size_t start = 0;
    while (start < help.out.size()) {
        const std::size_t end = help.out.find('\n', start);
        EXPECT_LE(help.out.substr(start, end - start).size(), 80u) << help.out.substr(start, end - start);
        start = end == std::string::npos ? help.out.size() : end + 1;
    }
    DemoRun version = RunDemo({"--version"}, "");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("3.1415"), std::string::npos) << version.out;

    for (const char* wrong : {"--video=vga", "--clock=virtual:0", "--seed=x", "--xms=-1", "--frobnicate",
                              "--audio-delay=1001", "--audio-delay=x"}) {
        DemoRun run = RunDemo({wrong}, "");
        // Mistakes in long options end with 2, apart from the 100 and 200 of the -D errors.
        EXPECT_EQ(run.exitCode, 2) << wrong;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << wrong << ": " << run.err;
        EXPECT_EQ(run.out.find("Vortan"), std::string::npos) << "nothing starts after a mistake";
    }
}

}  // namespace
