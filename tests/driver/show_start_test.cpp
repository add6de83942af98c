// Where the show starts and how often it plays: --part and the viewer's
// moves against the frames of a whole show, and --loop. Each run is the whole program in a child
// process, on the virtual clock without a window; a present observer notes
// every frame's music order and checksum in a file for the test to read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "driver/part_sequence.h"
#include "driver/startup.h"
#include "parts/part_stats.h"
#include "platform/display.h"
#include "platform/frame_watch.h"
#include "platform/keyboard.h"
#include "platform/viewer_keys.h"
#include "sound/music.h"

namespace fs = std::filesystem;

namespace {

// Few frames a second keep a whole show short; the frames are as exact.
constexpr const char* Clock = "--clock=virtual:2";
constexpr std::uint64_t ChecksumStart = 14695981039346656037ull;

struct Frame {
    int order;
    std::uint64_t checksum;
    bool operator==(const Frame&) const = default;
};

// What the observer in the child sees and does.
struct Watch {
    std::FILE* log = nullptr;
    int framesBeforeKey = -1;  // a key after this many frames; -1: none
    bool keyOnSecondStart = false;
    int framesBeforeMove = -1;  // the moves after this many frames; -1: none
    std::vector<ViewerCommand> moves = {};
    int frames = 0;
    int lastOrder = 0;
    int starts = 0;
};
Watch watch;

void Observe(const PresentedFrame&, void*)
{
    const int order = MusicOrder();
    // The show starts at order 0 (or at --part's order) after a later one.
    if (watch.frames == 0 || order < watch.lastOrder) {
        ++watch.starts;
        std::fprintf(watch.log, "start %d\n", watch.starts);
        if (watch.keyOnSecondStart && watch.starts == 2) PushKey(' ');
    }
    std::fprintf(watch.log, "%d %016llx\n", order, static_cast<unsigned long long>(FrameChecksum(ChecksumStart)));
    watch.lastOrder = order;
    ++watch.frames;
    if (watch.frames == watch.framesBeforeMove) {
        for (ViewerCommand move : watch.moves) PushViewerCommand(move);
    }
    if (watch.frames == watch.framesBeforeKey) PushKey(' ');
}

class ShowStart : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("show_start_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "tmp");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program with the headless options and more; card 1 answers
    // the menu. Returns what standard output showed.
    std::string RunShow(std::vector<std::string> more, Watch how)
    {
        const std::string logPath = (dir_ / "frames.txt").string();
        const std::string outPath = (dir_ / "out.txt").string();
        std::vector<std::string> args = {"demo",     "--video=none", "--audio=none",         Clock,
                                         "--seed=1", "-D",           (dir_ / "tmp").string()};
        args.insert(args.end(), more.begin(), more.end());
        EXPECT_EXIT(
            {
                std::vector<char*> argv;
                for (std::string& a : args) argv.push_back(a.data());
                std::FILE* out = std::fopen(outPath.c_str(), "w");
                dup2(fileno(out), STDOUT_FILENO);
                watch = how;
                watch.log = std::fopen(logPath.c_str(), "w");
                const FrameWatch watching(Observe, nullptr);
                PushKey('1');
                RunDemo(static_cast<int>(argv.size()), argv.data());
            },
            testing::ExitedWithCode(0), "");
        frames_.clear();
        starts_ = 0;
        std::ifstream log(logPath);
        std::string word;
        while (log >> word) {
            if (word == "start") {
                log >> word;
                ++starts_;
                continue;
            }
            std::string checksum;
            log >> checksum;
            frames_.push_back({std::stoi(word), std::stoull(checksum, nullptr, 16)});
        }
        std::ifstream text(outPath);
        return std::string(std::istreambuf_iterator<char>(text), {});
    }

    fs::path dir_;
    std::vector<Frame> frames_;
    int starts_ = 0;
};

TEST_F(ShowStart, EachPartStartsOnItsFirstOrderWithTheWholeShowsFrames)
{
    RunShow({}, {.moves = {}});
    const std::vector<Frame> whole = frames_;
    ASSERT_GT(whole.size(), 400u);

    struct Case {
        const char* part;
        int firstOrder;  // the song's plan: the order after the previous effect's end
    };
    const Case cases[] = {
        {"glowing-title", 0},
        {"logo-zoom", 2},
        {"credits", 5},
        {"sector-tunnel", 8},
        {"twisting-tube", 10},
        {"voxel-landscape", 14},
        {"breathing-tube", 17},
        {"diamond-tunnel", 21},
        {"3d-object", 24},
        {"5", 10},
        {"9", 24},
    };
    constexpr int Compared = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        RunShow({std::string("--part=") + c.part}, {.framesBeforeKey = Compared});
        ASSERT_GE(frames_.size(), static_cast<std::size_t>(Compared));
        EXPECT_EQ(frames_[0].order, c.firstOrder) << "the music at the first frame shown";
        std::size_t from = 0;
        while (from < whole.size() && whole[from].order < c.firstOrder) ++from;
        ASSERT_LE(from + Compared, whole.size());
        for (int i = 0; i < Compared; ++i) {
            EXPECT_EQ(frames_[static_cast<std::size_t>(i)], whole[from + static_cast<std::size_t>(i)])
                << "frame " << i << " of the part against frame " << from + i << " of the whole show";
        }
    }
}

TEST_F(ShowStart, LoopPlaysTheShowAgainUntilAKeyThenTheEndScreen)
{
    const std::string out = RunShow({"--loop"}, {.keyOnSecondStart = true});
    EXPECT_EQ(starts_, 2);
    ASSERT_GT(frames_.size(), 400u);
    // The second pass is the first one again, as far as the key lets it.
    std::size_t second = 1;
    while (second < frames_.size() && frames_[second].order >= frames_[second - 1].order) ++second;
    ASSERT_LT(second, frames_.size());
    EXPECT_EQ(frames_[second].order, 0);
    EXPECT_EQ(out.find(" Select Your 32VaRe Sound Card: "), out.rfind(" Select Your 32VaRe Sound Card: "))
        << "no text screens between the passes";
    EXPECT_NE(out.find("32 VaRe overflow"), std::string::npos) << "the end screen after the key";
}

TEST_F(ShowStart, LoopWithPartStartsEachPassAtThePart)
{
    const std::string out = RunShow({"--loop", "--part=diamond-tunnel"}, {.keyOnSecondStart = true});
    EXPECT_EQ(starts_, 2);
    std::size_t second = 1;
    while (second < frames_.size() && frames_[second].order >= frames_[second - 1].order) ++second;
    ASSERT_LT(second, frames_.size());
    EXPECT_EQ(frames_[0].order, 21);
    EXPECT_EQ(frames_[second].order, 21);
    EXPECT_EQ(frames_[second], frames_[0]) << "each pass starts on the same frame";
    EXPECT_NE(out.find("32 VaRe overflow"), std::string::npos);
}

// The index in the whole show of the first frame at or after the order.
std::size_t FirstFrameAt(const std::vector<Frame>& whole, int order)
{
    std::size_t from = 0;
    while (from < whole.size() && whole[from].order < order) ++from;
    return from;
}

TEST_F(ShowStart, MovesShowTheWholeShowsFramesFromTheTargetsStartWithItsFirstOrder)
{
    RunShow({}, {.moves = {}});
    const std::vector<Frame> whole = frames_;
    ASSERT_GT(whole.size(), 400u);

    using enum ViewerCommand;
    struct Case {
        std::string name;
        int atOrder;  // the moves come a few frames after the show reaches it
        std::vector<ViewerCommand> moves = {};
        int targetOrder;  // the first order of the effect moved to
    };
    // Each effect's start and the next one's from within it, and the
    // repeats and mixtures.
    constexpr int FirstOrders[] = {0, 2, 5, 8, 10, 14, 17, 21, 24};
    std::vector<Case> cases;
    for (std::size_t k = 0; k < 9; ++k) {
        cases.push_back({"the start of this effect", FirstOrders[k] + 1, {EffectStart}, FirstOrders[k]});
        if (k < 8) cases.push_back({"the next effect", FirstOrders[k], {NextEffect}, FirstOrders[k + 1]});
    }
    cases.insert(
        cases.end(),
        {
            {"page down twice from the voxel landscape", 15, {NextEffect, NextEffect}, 21},
            {"twice quickly: the twisting tube before the voxel landscape", 15, {EffectStart, EffectStart}, 10},
            {"three times: the sector tunnel", 15, {EffectStart, EffectStart, EffectStart}, 8},
            {"twice quickly in the title: the title", 1, {EffectStart, EffectStart}, 0},
            {"the show's start from the 3d object", 26, {ShowStart}, 0},
            {"back, then on: the next effect", 11, {EffectStart, NextEffect}, 14},
        });
    constexpr int Compared = 4;
    constexpr int FramesIn = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " at order " + std::to_string(c.atOrder));
        const int framesBeforeMove = static_cast<int>(FirstFrameAt(whole, c.atOrder)) + FramesIn;
        RunShow(
            {},
            {.framesBeforeKey = framesBeforeMove + Compared, .framesBeforeMove = framesBeforeMove, .moves = c.moves});
        // The key leaves one frame of each run still to come, as always.
        ASSERT_GE(frames_.size(), static_cast<std::size_t>(framesBeforeMove + Compared));
        const auto moved = frames_.begin() + framesBeforeMove;
        EXPECT_TRUE(std::equal(frames_.begin(), moved, whole.begin())) << "the frames before the move";
        EXPECT_EQ(moved->order, c.targetOrder) << "the music at the first frame after the move";
        const std::size_t from = FirstFrameAt(whole, c.targetOrder);
        ASSERT_LE(from + Compared, whole.size());
        for (int i = 0; i < Compared; ++i) {
            EXPECT_EQ(moved[i], whole[from + static_cast<std::size_t>(i)])
                << "frame " << i << " after the move against frame " << from + i << " of the whole show";
        }
    }
}

TEST_F(ShowStart, NextOnTheLastEffectAndStepsWhilePlayingChangeNothing)
{
    RunShow({}, {.moves = {}});
    const std::vector<Frame> whole = frames_;
    ASSERT_GT(whole.size(), 400u);
    const int framesBeforeMove = static_cast<int>(FirstFrameAt(whole, 24)) + 3;
    RunShow({},
            {.framesBeforeKey = -1,
             .framesBeforeMove = framesBeforeMove,
             .moves = {ViewerCommand::NextEffect, ViewerCommand::Step, ViewerCommand::Step}});
    EXPECT_EQ(frames_, whole) << "the show plays to its end as without the keys";
}

TEST_F(ShowStart, MovesBeforeTheShowAreDropped)
{
    // The viewer's keys count only while the show plays: one pushed before
    // it (here, before the program runs) does not wait for it.
    PushViewerCommand(ViewerCommand::NextEffect);
    PushViewerGoTo(3);
    EXPECT_FALSE(PendingViewerMove());
    RunShow({}, {.moves = {}});
    EXPECT_EQ(frames_.front().order, 0);
    EXPECT_EQ(frames_.back().order, 29) << "the whole show, to its last order";
}

}  // namespace

TEST(EffectNames, MatchWithoutRegardToCaseOrByNumber)
{
    const struct {
        const char* name;
        std::optional<std::size_t> index;
    } cases[] = {
        {"credits", 2},
        {"Credits", 2},
        {"VOXEL-LANDSCAPE", 5},
        {"3D-Object", 8},
        {"1", 0},
        {"9", 8},
        {"0", std::nullopt},
        {"10", std::nullopt},
        {"credit", std::nullopt},
        {"creditss", std::nullopt},
        {"voxel landscape", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(EffectIndex(c.name), c.index) << c.name;
}
