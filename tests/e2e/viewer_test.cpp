// Whole runs of the binary with the viewer's options: the card given on the
// command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_demo.h"

namespace {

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
        EXPECT_NE(run.out.find(" Select Your 32VaRe Sound Card: "), std::string::npos);
        EXPECT_NE(run.out.find(c.expect), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("32 VaRe overflow"), std::string::npos) << "the end screen";
    }
}

}  // namespace
