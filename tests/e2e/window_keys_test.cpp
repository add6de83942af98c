// The viewer's keys pressed into the window under Xvfb with xdotool: the
// --stats report's frames and checksums per effect against a whole show's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "run_demo.h"
#include "virtual_display.h"

namespace {

struct StatsLine {
    std::string effect;
    long frames;
    std::string checksum;
    // Compares effect, frames and checksum together; the test finds the shortened effect by it.
    bool operator==(const StatsLine&) const = default;
};

// Frames are kept as a number, unlike the two texts, so that a shortened effect can be compared
// with less-than.
std::vector<StatsLine> Stats(const std::string& report)
{
    std::vector<StatsLine> lines;
    const std::regex line("([a-z0-9 ]+?) +([0-9]+) frames.*checksum ([0-9a-f]+)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it) {
        lines.push_back({(*it)[1].str(), std::stol((*it)[2].str()), (*it)[3].str()});
    }
    return lines;
}

// Both runs share these, so the whole show and the windowed one differ in the display and the key
// pressed, not in seed or clock.
const std::vector<std::string> ShowOptions = {"--audio=none", "--clock=virtual:4", "--seed=1", "--card=1", "--stats"};

TEST(WindowKeys, RightInTheWindowCutsOneEffectShortAndTheRestAreTheWholeShows)
{
    ScratchDirectory wholeDir;
    std::vector<std::string> headless = {"--video=none", "-D", wholeDir.path()};
    headless.insert(headless.end(), ShowOptions.begin(), ShowOptions.end());
    const std::vector<StatsLine> whole = Stats(RunDemo(headless, "").err);
    ASSERT_EQ(whole.size(), 9u);

    VirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb (scripts/install-deps --test installs it)";
    ScratchDirectory dir;
    std::vector<std::string> windowed = {"-D", dir.path()};
    windowed.insert(windowed.end(), ShowOptions.begin(), ShowOptions.end());
    // Once the window is there and has shown frames for a while: Right.
    int pressed = -1;
    // RunDemo returns only when the show is over, so the key has to come from a second thread.
    std::thread typist([&] {
        // search --sync waits for the window to appear and windowfocus --sync for the focus; the
        // key goes to the focused window.
        const std::string xdotool = "DISPLAY=" + display.Name() +
            " xdotool search --sync --name 'Kalvern Gravospline' windowfocus --sync sleep 0.5 key Right";
        pressed = std::system(xdotool.c_str());
    });
    const DemoRun run =
        RunDemo(windowed, "", {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"});
    // pressed is written by the thread and may be read only after this.
    typist.join();
    ASSERT_EQ(pressed, 0) << "xdotool (scripts/install-deps --test installs it)";
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<StatsLine> played = Stats(run.err);
    ASSERT_EQ(played.size(), whole.size()) << run.err;
    int cut = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A line that differs in any field counts as cut and must then be the same effect with
        // fewer frames: 12 against 40 passes, while 40 against 40 with another checksum fails.
        if (played[i] == whole[i]) continue;
        ++cut;
        EXPECT_EQ(played[i].effect, whole[i].effect);
        EXPECT_LT(played[i].frames, whole[i].frames) << played[i].effect << " cut short";
    }
    // Zero would mean that the key had no effect, two or more that it reached beyond the effect it
    // was pressed in.
    EXPECT_EQ(cut, 1) << run.err;
}

}  // namespace
