// The effects in a tmux pane, read back cell by cell: a picture of 24-bit
// colour cells that moves, fills the largest centred 4:3 area and follows
// the pane's size; after the end the same screen as without a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// The true-colour cells fill one box with nothing around it; empty when
// they do not.
std::string PictureFault(const PaneCells& cells, Box& box)
{
    const int rows = static_cast<int>(cells.size());
    const int columns = static_cast<int>(cells[0].size());
    box = {columns, rows, 0, 0};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!cells[r][c].trueColour) continue;
            box = {std::min(box.left, c), std::min(box.top, r), std::max(box.right, c + 1),
                   std::max(box.bottom, r + 1)};
        }
    }
    if (box.right <= box.left) return "no true-colour cell";
    const PaneCell blank;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const bool inside = c >= box.left && c < box.right && r >= box.top && r < box.bottom;
            if (inside && !cells[r][c].trueColour) return "a hole at " + std::to_string(c) + "," + std::to_string(r);
            if (!inside && !(cells[r][c] == blank))
                return "drawn outside at " + std::to_string(c) + "," + std::to_string(r);
        }
    }
    return {};
}

// Empty when the picture fills the largest 4:3 box that the pane holds,
// centred; else what is wrong.
std::string AreaFault(const std::string& capture, int columns, int rows)
{
    Box box;
    const std::string fault = PictureFault(ParseCapture(capture, columns, rows), box);
    if (!fault.empty()) return fault;
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    const std::string found = std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(box.left) +
        "," + std::to_string(box.top);
    if (std::abs(box.left - (columns - box.right)) > 1 || std::abs(box.top - (rows - box.bottom)) > 1) {
        return "not centred: " + found;
    }
    if (!(box.top == 0 && box.bottom == rows) && !(box.left == 0 && box.right == columns)) {
        return "not as large as fits: " + found;
    }
    // tmux's cells are twice as tall as wide.
    if (std::abs(width / (2.0 * height) - 4.0 / 3.0) > 0.04) return "not 4:3: " + found;
    return {};
}

bool PaneShows(const TmuxSession& pane, const std::string& text)
{
    return pane.Capture(false).find(text) != std::string::npos;
}

bool Exited(const TmuxSession& pane)
{
    return std::filesystem::exists(pane.Directory() + "/status");
}

std::string ExitStatus(const TmuxSession& pane)
{
    std::ifstream in(pane.Directory() + "/status");
    std::string status;
    in >> status;
    return status;
}

// The demo in a fresh pane with music kept on the clock, its exit status
// left in the scratch directory; the pane stays after it.
std::string Command(const std::string& video)
{
    return std::string("env COLORTERM=truecolor ") + DEMO_BINARY + " " + video +
        " --audio=none; echo $? > @DIR@/status; sleep 600";
}

// Past the card menu: the first card, so that the effects play on the song.
void ChooseCard(const TmuxSession& pane)
{
    ASSERT_TRUE(WaitUntil([&] { return PaneShows(pane, "DEMO -S"); }, 60s)) << pane.Capture(false);
    pane.SendKeys("1");
}

std::string EndScreenWithoutPicture(int columns, int rows)
{
    TmuxSession pane(columns, rows, Command("--video=none"));
    ChooseCard(pane);
    std::this_thread::sleep_for(300ms);
    pane.SendKeys("x");
    EXPECT_TRUE(WaitUntil([&] { return Exited(pane); }, 30s));
    return pane.Capture(true);
}

struct PaneCase {
    int columns, rows;
    int resizedColumns, resizedRows;
};

TEST(TerminalVideoInTmux, PictureFillsACentredFourByThreeAreaFollowsResizesAndGivesTheScreenBack)
{
    for (const PaneCase c : {PaneCase{80, 25, 160, 50}, PaneCase{160, 50, 80, 25}}) {
        const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows);
        TmuxSession pane(c.columns, c.rows, Command("--video=term"));
        ChooseCard(pane);
        ASSERT_TRUE(WaitUntil([&] { return pane.Format("#{alternate_on}") == "1"; }, 30s)) << size;
        std::this_thread::sleep_for(1000ms);

        const std::string first = pane.Capture(true);
        EXPECT_EQ(AreaFault(first, c.columns, c.rows), "") << size;
        EXPECT_EQ(pane.Format("#{cursor_flag}"), "0") << size;
        std::this_thread::sleep_for(400ms);
        EXPECT_NE(ParseCapture(first, c.columns, c.rows), ParseCapture(pane.Capture(true), c.columns, c.rows))
            << size << ": the picture moves";

        // A frame being redrawn for the new size may be caught half done.
        pane.Resize(c.resizedColumns, c.resizedRows);
        std::string fault;
        WaitUntil([&] { return (fault = AreaFault(pane.Capture(true), c.resizedColumns, c.resizedRows)).empty(); }, 5s);
        EXPECT_EQ(fault, "") << size << " resized";

        pane.SendKeys("x");
        ASSERT_TRUE(WaitUntil([&] { return Exited(pane); }, 30s)) << size;
        EXPECT_EQ(ExitStatus(pane), "0");
        EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1") << size;
        EXPECT_EQ(pane.Capture(true), EndScreenWithoutPicture(c.resizedColumns, c.resizedRows)) << size;
    }
}

// Ctrl-Z gives the shell its own screen back; fg brings the picture back
// whole, on the alternate screen, and the show goes on to its end.
TEST(TerminalVideoInTmux, StopGivesTheShellItsScreenAndContinueTakesThePictureBack)
{
    TmuxSession pane(80, 25, "env PS1=READY sh -i");
    ASSERT_TRUE(WaitUntil([&] { return PaneShows(pane, "READY"); }, 10s)) << pane.Capture(false);
    pane.SendKeys(std::string("env COLORTERM=truecolor ") + DEMO_BINARY + " --video=term --audio=none\r");
    ChooseCard(pane);
    ASSERT_TRUE(WaitUntil([&] { return pane.Format("#{alternate_on}") == "1"; }, 30s));
    std::string fault;
    EXPECT_TRUE(WaitUntil([&] { return (fault = AreaFault(pane.Capture(true), 80, 25)).empty(); }, 5s)) << fault;

    pane.SendKeys("\x1a");
    ASSERT_TRUE(WaitUntil([&] { return PaneShows(pane, "Stopped"); }, 10s)) << pane.Capture(false);
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1");

    pane.SendKeys("fg\r");
    ASSERT_TRUE(WaitUntil([&] { return pane.Format("#{alternate_on}") == "1"; }, 10s));
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "0");
    EXPECT_TRUE(WaitUntil([&] { return (fault = AreaFault(pane.Capture(true), 80, 25)).empty(); }, 5s)) << fault;
    const std::string before = pane.Capture(true);
    std::this_thread::sleep_for(400ms);
    EXPECT_NE(ParseCapture(before, 80, 25), ParseCapture(pane.Capture(true), 80, 25)) << "the picture moves again";

    pane.SendKeys("x");
    EXPECT_TRUE(WaitUntil([&] { return PaneShows(pane, "32 VaRe overflow"); }, 30s)) << pane.Capture(false);
    EXPECT_EQ(pane.Format("#{alternate_on} #{cursor_flag}"), "0 1");
}

}  // namespace
