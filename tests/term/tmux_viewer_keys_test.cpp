// The viewer's keys typed into a tmux pane while the terminal video plays:
// the --stats report's frames and checksums per effect against a whole
// show's, so that the frames after a move are the whole show's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;

// A show long enough to type into, short enough for a test; the frames are
// the same at any speed.
const std::string ShowOptions = "--audio=none --clock=virtual:4 --seed=1 --card=1 --stats";

struct StatsLine {
    std::string effect;
    long frames;
    std::string checksum;
};

std::vector<StatsLine> ReadStats(const std::string& path)
{
    std::ifstream in(path);
    const std::string report(std::istreambuf_iterator<char>(in), {});
    std::vector<StatsLine> lines;
    const std::regex line("([a-z0-9 ]+?) +([0-9]+) frames.*checksum ([0-9a-f]+)");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it) {
        lines.push_back({(*it)[1].str(), std::stol((*it)[2].str()), (*it)[3].str()});
    }
    return lines;
}

class ViewerKeysInTmux : public testing::Test {
protected:
    void SetUp() override
    {
        TmuxSession pane(80, 25,
                         std::string(DEMO_BINARY) + " --video=none " + ShowOptions +
                             " </dev/null 2>@DIR@/stats; echo $? > @DIR@/status; sleep 600");
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(pane.Directory() + "/status"); }, 120s));
        whole_ = ReadStats(pane.Directory() + "/stats");
        ASSERT_EQ(whole_.size(), 9u);
    }

    // The show in the terminal video with the keys pressed once it has
    // shown frames for a while; its report.
    std::vector<StatsLine> PlayWithKeys(const std::string& keys)
    {
        TmuxSession pane(80, 25,
                         "env COLORTERM=truecolor " + std::string(DEMO_BINARY) + " --video=term " + ShowOptions +
                             " 2>@DIR@/stats; echo $? > @DIR@/status; sleep 600");
        const std::string status = pane.Directory() + "/status";
        EXPECT_TRUE(WaitUntil([&] { return pane.Format("#{alternate_on}") == "1"; }, 30s));
        std::this_thread::sleep_for(500ms);
        pane.PressKeys(keys);
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(status); }, 240s));
        std::ifstream in(status);
        std::string code;
        in >> code;
        EXPECT_EQ(code, "0");
        return ReadStats(pane.Directory() + "/stats");
    }

    std::vector<StatsLine> whole_;
};

// The effect whose line differs from the whole show's; every other line is
// the same. -1 when none differs or more than one does.
int OnlyDifferentLine(const std::vector<StatsLine>& played, const std::vector<StatsLine>& whole)
{
    if (played.size() != whole.size()) return -1;
    int different = -1;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (played[i].effect != whole[i].effect) return -1;
        if (played[i].frames == whole[i].frames && played[i].checksum == whole[i].checksum) continue;
        if (different >= 0) return -1;
        different = static_cast<int>(i);
    }
    return different;
}

TEST_F(ViewerKeysInTmux, RightEndsTheEffectAndTheNextOnesAreTheWholeShows)
{
    const std::vector<StatsLine> played = PlayWithKeys("Right");
    const int moved = OnlyDifferentLine(played, whole_);
    ASSERT_GE(moved, 0) << "one effect cut short, the others as in the whole show";
    EXPECT_LT(played[moved].frames, whole_[moved].frames);
    EXPECT_GT(played[moved].frames, 0);
}

TEST_F(ViewerKeysInTmux, PageUpPlaysTheEffectAgainFromItsStart)
{
    const std::vector<StatsLine> played = PlayWithKeys("PPage");
    const int moved = OnlyDifferentLine(played, whole_);
    ASSERT_GE(moved, 0) << "one effect played twice, the others as in the whole show";
    // Its line counts the frames before the key and the whole run after.
    EXPECT_GT(played[moved].frames, whole_[moved].frames);
}

}  // namespace
