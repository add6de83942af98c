// Whole runs of the binary with the viewer's options: the card given on the
// command line, the show started at one effect.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "run_demo.h"

namespace {

// The caller's options go after the fixed ones, so a test can repeat an option with another value,
// as --clock=virtual:5 does after --clock=virtual.
std::vector<std::string> Headless(const std::string& dir, std::vector<std::string> more)
{
    std::vector<std::string> args = {"--video=none", "--audio=none", "--clock=virtual", "--seed=1", "-D", dir};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(Viewer, CardOptionPlaysWithNothingTypedAsALauncherStartsIt)
{
    struct Case {
        const char* card;
        const char* expect;  // in standard output
    };
    const Case cases[] = {
        {"--card=7", "32 VaRe overflow"},
        // The base, IRQ and DMA menus are answered too.
        {"--card=1", " Select the 32VoR DMA Channel: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        ScratchDirectory dir;
        // Few frames a second: the whole song plays with card 1.
        DemoRun run = RunDemo(Headless(dir.path(), {"-s", c.card, "--clock=virtual:5"}), "");
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        // The menu's prompt is still printed when the option answers it.
        EXPECT_NE(run.out.find(" Select Your 32VaRe Sound Card: "), std::string::npos);
        EXPECT_NE(run.out.find(c.expect), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("32 VaRe overflow"), std::string::npos) << "the end screen";
    }
}

// The --stats lines from standard error: name, frames and checksum.
std::vector<std::string> StatsLines(const std::string& report)
{
    std::vector<std::string> lines;
    // The name is matched lazily, so it ends before the spaces that lead to the frame count,
    // though names hold spaces and digits themselves. The dot matches no line break, which keeps a
    // match within one line. "3d object  120 frames, checksum 1a2b" becomes "3d object 120 1a2b".
    std::regex line("([a-z0-9 ]+?) +([0-9]+) frames.*checksum ([0-9a-f]+)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it) {
        lines.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    }
    return lines;
}

TEST(Viewer, PartWithoutSoundShowsThatEffectsFrameAndTheRestAsInTheWholeShow)
{
    ScratchDirectory dir;
    DemoRun whole = RunDemo(Headless(dir.path(), {"--stats"}), "7");
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    const std::vector<std::string> all = StatsLines(whole.err);
    // The loop below turns positions into part numbers, so all nine effects must be there first.
    ASSERT_EQ(all.size(), 9u) << whole.err;
    // Each name is the report's name with dashes, and so is its number.
    for (std::size_t index = 0; index < all.size(); ++index) {
        // The line without its frames and checksum.
        std::string name = all[index].substr(0, all[index].rfind(' '));
        // The checksum went with the first cut, the frame count goes with this one. Cutting from
        // the right keeps names with spaces whole: "3d object 120 1a2b", "3d object 120", "3d
        // object", and with the dash below "3d-object".
        name = name.substr(0, name.rfind(' '));
        for (char& c : name) c = c == ' ' ? '-' : c;
        // Parts count from 1, so index 0 is also asked for as --part=1.
        for (const std::string& part : {name, std::to_string(index + 1)}) {
            SCOPED_TRACE(part);
            DemoRun run = RunDemo(Headless(dir.path(), {"--stats", "--part=" + part}), "7");
            ASSERT_EQ(run.exitCode, 0) << run.err;
            // A run started at index must report the whole show's lines from there to the end: at
            // index 7, the last two. Equal checksums show that skipping the earlier effects
            // changes nothing in the later ones.
            EXPECT_EQ(StatsLines(run.err), std::vector<std::string>(all.begin() + static_cast<long>(index), all.end()));
            EXPECT_NE(run.out.find("32 VaRe overflow"), std::string::npos);
        }
    }
}

TEST(Viewer, StatsLinesLeaveRoomInEightyColumns)
{
    ScratchDirectory dir;
    DemoRun run = RunDemo(Headless(dir.path(), {"--stats", "--clock=virtual:5"}), "1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without this an empty report would pass the width check.
    ASSERT_EQ(StatsLines(run.err).size(), 9u) << run.err;
    std::size_t start = 0;
    while (start < run.err.size()) {
        const std::size_t end = run.err.find('\n', start);
        // On a last line without a line break, end is npos; the count is then larger than the rest
        // and substr stops at the end of the text.
        const std::string line = run.err.substr(start, end - start);
        EXPECT_LE(line.size(), 72u) << line;
        // The npos case needs its own branch: npos + 1 wraps to 0 and the loop would start over
        // for ever.
        start = end == std::string::npos ? run.err.size() : end + 1;
    }
}

TEST(Viewer, UnknownPartNamesTheEffectsInOneLineAndEndsWithCode2)
{
    // A word out of a name, the numbers on either side of 1 to 9, and a name with a space in place
    // of its dash.
    for (const char* part : {"--part=title", "--part=0", "--part=10", "--part=voxel landscape"}) {
        SCOPED_TRACE(part);
        DemoRun run = RunDemo({"--video=none", part}, "");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "") << "before the banner";
        // regex_match must cover all of standard error, so an additional line fails too.
        EXPECT_TRUE(std::regex_match(run.err,
                                     std::regex("demo: \"--part=[^\n]*\": the effects are glowing-title, logo-zoom, "
                                                "credits, sector-tunnel, twisting-tube, voxel-landscape, "
                                                "breathing-tube, diamond-tunnel, 3d-object, or 1 to 9\n"
                                                "Try 'demo --help'.\n")))
            << run.err;
    }
}

}  // namespace
