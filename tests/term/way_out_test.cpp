// The terminal video's ways out under signals: every signal that would end
// the program gives the terminal back and leaves no file, a terminal that
// never reads cannot hold the program, and an image frame cut short has
// its string closed before the alternate screen is left.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "terminal_run.h"

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> TrueColourTerminal = {"TERM=xterm-256color", "COLORTERM=truecolor"};
constexpr char AlternateScreenEntry[] = "\x1b[?1049h";
constexpr char AlternateScreenExit[] = "\x1b[0m\x1b[?1049l\x1b[?25h";

void ReadUntil(PtyDemo& demo, const std::string& text)
{
    const auto deadline = Clock::now() + 60s;
    while (demo.Output().find(text) == std::string::npos && Clock::now() < deadline) demo.Read(65536, 100);
}

// Everything under folder, as paths relative to it.
std::vector<std::string> Left(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    return names;
}

bool Recording(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("f.mkv.recording-", 0) == 0 && entry.file_size() > 0) return true;
    }
    return false;
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = fs::temp_directory_path() / "term-way-out-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        fs::create_directory(path_ / "tmp");
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST(TerminalVideoWayOut, EverySignalThatWouldEndTheProgramGivesTheTerminalBackAndLeavesNothing)
{
    const int signals[] = {SIGUSR1, SIGUSR2,   SIGALRM, SIGXCPU,  SIGVTALRM,    SIGPROF,
                           SIGPWR,  SIGSTKFLT, SIGIO,   SIGRTMIN, SIGRTMIN + 7, SIGRTMAX};
    for (const int signal : signals) {
        ScratchFolder scratch;
        const fs::path file = scratch.Path() / "f.mkv";
        std::vector<std::string> environment = TrueColourTerminal;
        environment.push_back("TMPDIR=" + (scratch.Path() / "tmp").string());
        PtyDemo demo(80, 25,
                     {"--video=term", "--audio=none", "--card=1", "--clock=virtual:5", "--record=" + file.string(),
                      "--record-size=320x200"},
                     environment);
        ReadUntil(demo, AlternateScreenEntry);
        const auto deadline = Clock::now() + 30s;
        while (!Recording(scratch.Path()) && !demo.Exited() && Clock::now() < deadline) demo.Read(65536, 20);
        ASSERT_TRUE(Recording(scratch.Path())) << "signal " << signal << ": the recording was under way";
        demo.Signal(signal);
        EXPECT_EQ(demo.Finish(), 128 + signal) << demo.Errors();

        const std::string& out = demo.Output();
        EXPECT_NE(out.rfind(AlternateScreenExit), std::string::npos) << "signal " << signal;
        const termios settings = demo.Settings();
        EXPECT_NE(settings.c_lflag & ICANON, 0u) << "signal " << signal;
        EXPECT_NE(settings.c_lflag & ECHO, 0u) << "signal " << signal;
        EXPECT_NE(settings.c_iflag & ICRNL, 0u) << "signal " << signal;
        EXPECT_EQ(Left(scratch.Path()), std::vector<std::string>{"tmp"}) << "signal " << signal;
    }
}

TEST(TerminalVideoWayOut, ATerminalThatNeverReadsCannotHoldAnEndingSignal)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        PtyDemo demo(80, 25, {"--video=term", "--audio=none", "--card=1"}, TrueColourTerminal);
        ReadUntil(demo, AlternateScreenEntry);
        // From here on nothing is read: the terminal's buffer fills and the
        // drawing thread stays blocked in its write.
        std::this_thread::sleep_for(1s);
        demo.Signal(signal);
        const auto sent = Clock::now();
        EXPECT_TRUE(WaitUntil([&] { return demo.Exited(); }, 3s)) << "signal " << signal << ": still running";
        EXPECT_LT(Clock::now() - sent, 2s) << "signal " << signal;
        EXPECT_EQ(demo.Finish(), 128 + signal);
        const termios settings = demo.Settings();
        EXPECT_NE(settings.c_lflag & ICANON, 0u) << "signal " << signal;
        EXPECT_NE(settings.c_lflag & ECHO, 0u) << "signal " << signal;
    }
}

// True once the bytes the terminal holds unread are some and have not
// changed for a while: with frames still coming, the writer is blocked.
bool WaitUntilUnreadStandsStill(const PtyDemo& demo)
{
    int last = -1;
    auto still = Clock::now();
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
        int unread = 0;
        if (ioctl(demo.Master(), FIONREAD, &unread) != 0) return false;
        if (unread != last) {
            last = unread;
            still = Clock::now();
        } else if (unread > 0 && Clock::now() - still > 500ms) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

TEST(TerminalVideoWayOut, AnImageFrameCutShortIsClosedBeforeTheAlternateScreenIsLeft)
{
    for (const char* option : {"--video=term:sixel", "--video=term:kitty"}) {
        // From the first effect on, so that frames keep coming with no unseen
        // stretch in which the drawer would wait between whole frames.
        PtyDemo demo(80, 25, {option, "--audio=none", "--card=1"}, TrueColourTerminal);
        ReadUntil(demo, AlternateScreenEntry);
        // Nothing is read from here on: the terminal's buffer fills and the
        // drawer stops inside a frame. Signalled once what waits unread has
        // stopped growing.
        ASSERT_TRUE(WaitUntilUnreadStandsStill(demo)) << option;
        demo.Signal(SIGTERM);
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(demo.Finish(), 128 + SIGTERM) << option;

        const std::string& out = demo.Output();
        const std::size_t left = out.rfind(AlternateScreenExit);
        ASSERT_NE(left, std::string::npos) << option;
        const std::string before = out.substr(left >= 64 ? left - 64 : 0, std::min<std::size_t>(left, 64));
        ASSERT_FALSE(before.ends_with("\x1b[0m")) << option << ": the last frame was written whole";
        EXPECT_TRUE(before.ends_with("\x1b\\")) << option << ": the cut frame's string is left open";
    }
}

}  // namespace
