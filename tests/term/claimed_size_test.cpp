// Sizes a terminal claims are not taken on trust: a window of 65535 x 65535
// cells or pixels gets a picture of a sensible size, drawn in bounded
// memory, and the run ends as usual.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <algorithm>
#include <fstream>
#include <regex>
#include <string>

#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The most memory the process has held, in kB, from /proc; -1 when gone.
long PeakMemoryKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

struct ClaimedSize {
    unsigned short columns, rows, xPixels, yPixels;
    const char* option;
    const char* frame;  // what a drawn frame holds
};

TEST(TerminalVideoClaimedSize, HugeWindowSizesGiveABoundedPictureAndANormalEnd)
{
    const ClaimedSize cases[] = {
        {80, 24, 65535, 65535, "--video=term:sixel", "\x1bP"},
        {80, 24, 32000, 24000, "--video=term:sixel", "\x1bP"},
        {65535, 65535, 65535, 65535, "--video=term:sixel", "\x1bP"},
        {65535, 65535, 0, 0, "--video=term:symbols", "\x1b[38;2;"},
        {65535, 65535, 65535, 65535, "--video=term:kitty", "\x1b_Ga=T"},
    };
    for (const ClaimedSize& c : cases) {
        const std::string name = std::string(c.option) + " " + std::to_string(c.columns) + "x" +
            std::to_string(c.rows) + " cells, " + std::to_string(c.xPixels) + "x" + std::to_string(c.yPixels) + " px";
        PtyDemo demo(80, 24, {c.option, "--audio=none", "--card=1"}, {"TERM=xterm-256color", "COLORTERM=truecolor"});
        const winsize claimed{c.rows, c.columns, c.xPixels, c.yPixels};
        ASSERT_EQ(ioctl(demo.Master(), TIOCSWINSZ, &claimed), 0);
        // Two frames drawn, so that one was whole.
        const auto deadline = Clock::now() + 60s;
        auto frames = [&] {
            const std::string& out = demo.Output();
            const std::size_t first = out.find(c.frame);
            return first != std::string::npos && out.find(c.frame, first + 1) != std::string::npos;
        };
        while (!frames() && !demo.Exited() && Clock::now() < deadline) demo.Read(1 << 20, 50);
        ASSERT_TRUE(frames()) << name << "\n" << demo.Errors();
        const long peakKb = PeakMemoryKb(demo.Pid());
        demo.Type("x");
        EXPECT_EQ(demo.Finish(), 0) << name << "\n" << demo.Errors();
        EXPECT_GT(peakKb, 0) << name;
        EXPECT_LT(peakKb, 1024 * 1024) << name << ": peak memory in kB";

        // What was drawn on the alternate screen.
        const std::string& all = demo.Output();
        const std::size_t entered = all.find("\x1b[?1049h");
        ASSERT_NE(entered, std::string::npos) << name;
        const std::string out = all.substr(entered, all.find("\x1b[?1049l", entered) - entered);
        std::smatch m;
        if (std::regex_search(out, m, std::regex("\x1bP0;1;0q\"1;1;([0-9]+);([0-9]+)"))) {
            EXPECT_LE(std::stoi(m[1]), 1920) << name;
            EXPECT_LE(std::stoi(m[2]), 1440) << name;
        }
        if (std::regex_search(out, m, std::regex("\x1b_Ga=T[^\x1b]*s=([0-9]+),v=([0-9]+)"))) {
            EXPECT_LE(std::stoi(m[1]), 640) << name;
            EXPECT_LE(std::stoi(m[2]), 1440) << name;
        }
        // The rows the cursor is moved to: no more than the largest picture.
        int top = 1 << 30, bottom = -1;
        const std::regex cursorMove("\x1b\\[([0-9]+);[0-9]+H");
        for (std::sregex_iterator move(out.begin(), out.end(), cursorMove), end; move != end; ++move) {
            top = std::min(top, std::stoi((*move)[1]));
            bottom = std::max(bottom, std::stoi((*move)[1]));
        }
        EXPECT_LE(bottom - top + 1, 400) << name;
    }
}

}  // namespace
