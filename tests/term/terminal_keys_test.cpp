// The window's own keys in the terminal video: F9 pauses with a mark and
// goes on, F12 saves the frame, while a lone Escape and the other keys end
// the show as always.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "terminal_run.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Drives the demo on a pseudo-terminal with typed key sequences and judges each key by what the
// output holds after a remembered position. The tests wait for a first frame before typing, so
// that the key reaches a running show. The helpers read while they wait, which keeps the demo's
// output flowing.
const std::vector<std::string> TrueColourTerminal = {"TERM=xterm-256color", "COLORTERM=truecolor"};
constexpr char F9[] = "\x1b[20~";
constexpr char F12[] = "\x1b[24~";
constexpr char Frame[] = "\x1b[38;2;";
// The word in reverse video, followed by a reset of the attributes.
constexpr char Mark[] = "\x1b[7mpaused\x1b[0m";

// Searches from the given offset, so a caller can ask for new text and ignore earlier copies. The
// last search decides the result, so text that arrives just as the demo exits or the time runs out
// still counts.
bool ReadUntil(PtyDemo& demo, const std::string& text, std::size_t from = 0)
{
    const auto deadline = Clock::now() + 30s;
    while (demo.Output().find(text, from) == std::string::npos && !demo.Exited() && Clock::now() < deadline) {
        demo.Read(65536, 50);
    }
    return demo.Output().find(text, from) != std::string::npos;
}

void ReadFor(PtyDemo& demo, Clock::duration duration)
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end && demo.Read(65536, 20)) {}
}

TEST(TerminalVideoKeys, F9PausesWithAMarkAndF9AgainGoesOn)
{
    PtyDemo demo(80, 25, {"--video=term", "--audio=none", "--card=1"}, TrueColourTerminal);
    ASSERT_TRUE(ReadUntil(demo, Frame));
    demo.Type(F9);
    ASSERT_TRUE(ReadUntil(demo, Mark)) << "the pause is marked";
    // Everything after the mark must be free of frames for the whole second read below.
    const std::size_t marked = demo.Output().find(Mark);
    ReadFor(demo, 1s);
    EXPECT_FALSE(demo.Exited()) << "F9 is no key press";
    EXPECT_EQ(demo.Output().find(Frame, marked), std::string::npos) << "no frame drawn while paused";

    demo.Type(F9);
    // Output collected before the second F9 is left out from here on, or the old frames and the
    // old mark would satisfy or spoil the checks.
    const std::size_t resumed = demo.Output().size();
    // Row 25 is the last of this terminal, and the six spaces cover the six letters of "paused".
    ASSERT_TRUE(ReadUntil(demo, "\x1b[25;1H      ", resumed)) << "the mark is wiped";
    ASSERT_TRUE(ReadUntil(demo, Frame, resumed)) << "the show goes on";
    ReadFor(demo, 300ms);
    const std::string after = demo.Output().substr(resumed);
    EXPECT_EQ(after.find(Mark), std::string::npos);
    EXPECT_FALSE(demo.Exited());
    demo.Type("x");
    EXPECT_EQ(demo.Finish(), 0);
}

TEST(TerminalVideoKeys, F12SavesTheFrameAndAKeyEndsThePauseAndTheShow)
{
    const fs::path before = fs::current_path();
    std::string pattern = fs::temp_directory_path() / "term-keys-XXXXXX";
    // mkdtemp writes the real name over the Xs in place, so pattern holds the directory's path
    // from here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::current_path(pattern);
    {
        PtyDemo demo(80, 25, {"--video=term", "--audio=none", "--card=1"}, TrueColourTerminal);
        // EXPECT and not ASSERT from here: an early return would skip the end of the test, leaving
        // the process in the temporary directory and the directory undeleted.
        EXPECT_TRUE(ReadUntil(demo, Frame));
        demo.Type(F9);
        EXPECT_TRUE(ReadUntil(demo, Mark));
        demo.Type(F12);
        EXPECT_TRUE(WaitUntil([&] { return demo.Errors().find("demo: saved ") != std::string::npos; }, 10s))
            << demo.Errors();
        demo.Type("x");
        EXPECT_EQ(demo.Finish(), 0);
    }
    EXPECT_TRUE(fs::exists(fs::path(pattern) / "demo-0001.png"));
    EXPECT_TRUE(fs::exists(fs::path(pattern) / "demo-0001-640x480.png"));
    // The old directory is restored first, so that the process does not stand in the one being
    // removed.
    fs::current_path(before);
    fs::remove_all(pattern);
}

TEST(TerminalVideoKeys, ALoneEscapeAndTheOtherSequencesStillEndTheShow)
{
    // Up is no key to move: only the arrows across, the pages and Home are.
    for (const char* key : {"\x1b", "\x1b[A", "\x1b[15~"}) {
        PtyDemo demo(80, 25, {"--video=term", "--audio=none", "--card=1"}, TrueColourTerminal);
        ASSERT_TRUE(ReadUntil(demo, Frame));
        demo.Type(key);
        // The condition itself reads, so the demo can go on writing its closing output while the
        // test waits for its exit.
        EXPECT_TRUE(WaitUntil([&] { return demo.Read(65536, 10) && demo.Exited(); }, 10s))
            << "key of length " << std::strlen(key);
        EXPECT_EQ(demo.Finish(), 0);
    }
}

}  // namespace
