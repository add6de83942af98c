// What goes where: the original's screens on standard output, this build's
// own notes on standard error, and no library's chatter in either; and a
// transcript of the console in a file reads as the screen did.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_demo.h"

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(OutputStreams, NoSoundDeviceTheKitsLineOnOutputTheExplanationOnErrorAndNoLibraryText)
{
    ScratchDirectory dir;
    // A device name that ALSA does not know: it fails, and says so at length.
    const DemoRun run = RunDemo({"--video=none", "--card=1", "-D", dir.path()}, "",
                                {"SDL_AUDIODRIVER=alsa", "AUDIODEV=no-such-device", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Has(run.out, "\nSound device does not respond\n")) << run.out;
    EXPECT_FALSE(Has(run.out, "No sound device could be opened")) << run.out;
    EXPECT_FALSE(Has(run.out, "--audio=none")) << run.out;
    EXPECT_TRUE(Has(run.err, "No sound device could be opened: ")) << run.err;
    EXPECT_TRUE(Has(run.err, "Start the demo with --audio=none to watch it without sound.\n")) << run.err;
    EXPECT_FALSE(Has(run.err, "ALSA lib")) << run.err;
    EXPECT_FALSE(Has(run.out, "ALSA lib")) << run.out;
}

TEST(OutputStreams, NoDisplayIsSaidOnStandardError)
{
    ScratchDirectory dir;
    const DemoRun run = RunDemo({"--audio=none", "--card=1", "-D", dir.path()}, "",
                                {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.err, "No display found: run with --video=none to play without a window.\n")) << run.err;
    EXPECT_FALSE(Has(run.out, "No display found")) << run.out;
    // The original's own lines before it stay where they were.
    EXPECT_TRUE(Has(run.out, "Vortan PI-mode")) << run.out;
}

TEST(OutputStreams, TheProgressBarReadsFilledInTheTranscript)
{
    ScratchDirectory dir;
    const DemoRun run =
        RunDemo({"--card=7", "--video=none", "--audio=none", "--clock=virtual", "--seed=1", "-D", dir.path()}, "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    const std::regex filled(R"(32vare inflation \[o{10,}\])");
    int filledBars = 0;
    for (const std::string& line : lines) {
        if (std::regex_match(line, filled)) ++filledBars;
        // No marks left on a line of their own, none after the bracket.
        EXPECT_FALSE(std::regex_search(line, std::regex(R"(^o+\]|\]o)"))) << line;
    }
    EXPECT_EQ(filledBars, 1) << run.out;
    // The empty bar comes first, as the screen showed it.
    const auto empty = std::find(lines.begin(), lines.end(), "32vare inflation [..........]");
    ASSERT_NE(empty, lines.end()) << run.out;
    EXPECT_TRUE(std::regex_match(*(empty + 1), filled)) << run.out;
}

}  // namespace
