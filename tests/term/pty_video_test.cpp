// The terminal video on a pseudo-terminal this test reads itself: a slow
// reader gets fewer frames while the song keeps the clock, a key still
// ends the show at once, every way out gives the terminal back, and the
// default window falls back to the terminal when there is no display.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "driver/builtin_data.h"
#include "platform/platform_start.h"
#include "terminal_run.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the built demo under PtyDemo, waits for "DEMO -S" in its output, types 1 to start the
// effects and ends the show with a key or a signal. The checks then compare positions of escape
// sequences in the collected output, which proves the order of screen entry, frames and screen
// exit. The waiting helpers also do the reading, so they set how fast the terminal seems to be.
// The last test has no terminal and runs the program through a shell pipe instead.
const std::vector<std::string> TrueColourTerminal = {"TERM=xterm-256color", "COLORTERM=truecolor"};
const std::vector<std::string> NoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "TERM=xterm-256color",
                                            "COLORTERM=truecolor"};
constexpr char AlternateScreenEntry[] = "\x1b[?1049h";
constexpr char AlternateScreenExit[] = "\x1b[?1049l";

// Seconds from the song's start to order 2, where the title ends: 128
// rows of speed ticks at 2.5 / BPM seconds a tick.
double SecondsToOrderTwo()
{
    // Bytes 114 and 115 of the first built-in file serve as speed and BPM. With 6 and 125, for
    // example, 128 * 6 * 2.5 / 125 gives 15.36 seconds.
    const std::uint8_t* module = BuiltinFiles[0].bytes;
    return 128 * module[114] * 2.5 / module[115];
}

// An effect missing from the statistics keeps -1 in each field, a value the pattern cannot read
// from a line, so a lower limit such as drawn >= 2 fails on it.
struct EffectReport {
    long frames = -1;
    double seconds = -1;
    long drawn = -1;
};

EffectReport ReportOf(const std::string& stats, const std::string& effect)
{
    std::smatch m;
    EffectReport report;
    // The name goes into the pattern as it is, so it must hold no characters special to a regex.
    // The dot does not match a line break, which keeps all three numbers on one line.
    if (std::regex_search(stats, m, std::regex(effect + " +([0-9]+) frames +([0-9.]+) s.* ([0-9]+) drawn"))) {
        report = {std::stol(m[1]), std::stod(m[2]), std::stol(m[3])};
    }
    return report;
}

void ReadUntil(PtyDemo& demo, const std::string& text)
{
    // After 60 seconds this returns just as it does on success, so a caller that depends on the
    // text has to check for it. The search covers the whole output: text that came earlier ends
    // the wait at once.
    const auto deadline = Clock::now() + 60s;
    while (demo.Output().find(text) == std::string::npos && Clock::now() < deadline) demo.Read(65536, 100);
}

// A terminal that takes 256 bytes every 8 ms or so, for the given time.
void ReadSlowly(PtyDemo& demo, Clock::duration duration)
{
    // At 256 bytes in 8 ms the demo gets rid of about 32 kB a second. A false from Read ends the
    // loop early, so the duration is an upper limit.
    const auto end = Clock::now() + duration;
    while (Clock::now() < end && demo.Read(256, 4)) std::this_thread::sleep_for(4ms);
}

TEST(TerminalVideoOnASlowTerminal, FramesAreSkippedWhileTheSongKeepsTheClockAndAKeyStillEndsTheShow)
{
    PtyDemo demo(80, 25, {"--video=term", "--audio=none", "--stats"}, TrueColourTerminal);
    ReadUntil(demo, "DEMO -S");
    demo.Type("1");
    const double title = SecondsToOrderTwo();
    // The extra 1.5 seconds carry the run past the title, so that the key falls in the logo zoom.
    // Any delay between typing 1 and the song's start comes out of this margin, hence the check
    // below asks for just over 0.5 seconds of it.
    ReadSlowly(demo, std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(title + 1.5)));

    demo.Type("x");
    // Reading stays slow while the demo ends, so its last output has to pass through the same slow
    // terminal. The 20 seconds only stop a hang; the limit tested is 3.
    const auto typed = Clock::now();
    while (!demo.Exited() && Clock::now() - typed < 20s) ReadSlowly(demo, 100ms);
    EXPECT_LT(Clock::now() - typed, 3s) << "the key ends the show at once";
    ASSERT_EQ(demo.Finish(), 0);

    const std::string stats = demo.Errors();
    const EffectReport report = ReportOf(stats, "glowing title");
    EXPECT_NEAR(report.seconds, title, 0.3) << "the title ends on its order\n" << stats;
    EXPECT_GE(report.drawn, 2) << stats;
    // Fewer than one frame in ten may be drawn: of 1000 frames, 99 pass and 100 fail. The lower
    // limit before it rules out a picture that never changed.
    EXPECT_LT(report.drawn * 10, report.frames) << "most frames skipped\n" << stats;
    EXPECT_GT(ReportOf(stats, "logo zoom").seconds, 0.5) << "the key came after the title\n" << stats;
}

TEST(TerminalVideoRestore, EverySignalThatEndsTheShowGivesTheTerminalBack)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        PtyDemo demo(80, 25, {"--video=term", "--audio=none"}, TrueColourTerminal);
        ReadUntil(demo, "DEMO -S");
        demo.Type("1");
        ReadUntil(demo, AlternateScreenEntry);
        const std::size_t entered = demo.Output().find(AlternateScreenEntry);
        ASSERT_NE(entered, std::string::npos) << "signal " << signal;
        // Some frames on the way, the last still being written.
        const auto deadline = Clock::now() + 30s;
        while (demo.Output().size() < entered + 100000 && Clock::now() < deadline) demo.Read(65536, 100);
        ReadSlowly(demo, 200ms);
        demo.Signal(signal);
        // The status follows the shell's convention for signals: 130 for SIGINT, 143 for SIGTERM
        // and 129 for SIGHUP.
        EXPECT_EQ(demo.Finish(), 128 + signal);

        const std::string& out = demo.Output();
        // The last exit sequence counts, so the searches from here cover only what follows the
        // final return to the normal screen.
        const std::size_t left = out.rfind(AlternateScreenExit);
        ASSERT_NE(left, std::string::npos) << "signal " << signal;
        EXPECT_GT(left, entered);
        EXPECT_EQ(out.find("38;2;", left), std::string::npos) << "a frame after the alternate screen was left";
        EXPECT_NE(out.find("\x1b[?25h", left), std::string::npos) << "the cursor shown again";
        // Read after Finish, so these are the settings the demo leaves behind: line input and echo
        // must both be on.
        const termios settings = demo.Settings();
        EXPECT_NE(settings.c_lflag & ICANON, 0u) << "signal " << signal;
        EXPECT_NE(settings.c_lflag & ECHO, 0u) << "signal " << signal;
    }
}

TEST(TerminalVideoModes, AForcedModeDrawsInItsOwnProtocol)
{
    struct ModeCase {
        const char* option;
        const char* drawn;  // what each of its frames holds
        // A sequence of another protocol that must not appear once the effects have begun.
        // "\x1b_G" covers every kitty graphics command, not just those with a=T.
        const char* never;
    };
    // In a kitty terminal, so that only the option can give the others.
    for (const ModeCase c : {ModeCase{"--video=term:sixel", "\x1bP0;1;0q", "\x1b_G"},
                             ModeCase{"--video=term:kitty", "\x1b_Ga=T", "\x1bP0;1;0q"},
                             ModeCase{"--video=term:symbols", "\x1b[38;2;", "\x1b_G"}}) {
        PtyDemo demo(80, 25, {c.option, "--audio=none"}, {"TERM=xterm-kitty", "KITTY_WINDOW_ID=1"});
        ReadUntil(demo, "DEMO -S");
        demo.Type("1");
        ReadUntil(demo, c.drawn);
        demo.Type("x");
        EXPECT_EQ(demo.Finish(), 0) << c.option;
        // If the entry is missing, this is npos and a search from there finds nothing, so the
        // check for the mode's own frames fails.
        const std::size_t entered = demo.Output().find(AlternateScreenEntry);
        EXPECT_NE(demo.Output().find(c.drawn, entered), std::string::npos) << c.option;
        EXPECT_EQ(demo.Output().find(c.never, entered), std::string::npos) << c.option;
    }
}

TEST(TerminalVideoFallback, WithoutADisplayATerminalPlaysTheEffects)
{
    // No --video option is given, so the choice of the terminal is the program's own.
    PtyDemo demo(80, 25, {"--audio=none"}, NoDisplay);
    ReadUntil(demo, "DEMO -S");
    demo.Type("1");
    ReadUntil(demo, AlternateScreenEntry);
    ReadUntil(demo, "38;2;");
    demo.Type("x");
    ASSERT_EQ(demo.Finish(), 0);

    const std::string& out = demo.Output();
    // The build's own note goes to standard error, here a pipe apart from the terminal.
    const std::string errors = demo.Errors();
    EXPECT_NE(errors.find(PlayInTerminalMessage), std::string::npos) << errors;
    EXPECT_EQ(out.find(PlayInTerminalMessage), std::string::npos);
    EXPECT_EQ(out.find(NoDisplayMessage), std::string::npos);
    EXPECT_EQ(errors.find(NoDisplayMessage), std::string::npos);
    const std::size_t entered = out.find(AlternateScreenEntry);
    ASSERT_NE(entered, std::string::npos);
    // Each search starts at the previous find, so reaching the last text proves the order: entry,
    // picture, exit, end screen.
    const std::size_t picture = out.find("38;2;", entered);
    ASSERT_NE(picture, std::string::npos) << "a true-colour picture";
    const std::size_t left = out.find(AlternateScreenExit, picture);
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(out.find("32VaRe Kalvern bug at E019:1234", left), std::string::npos) << "the end screen after it";
}

TEST(TerminalVideoFallback, WithoutADisplayAPipeEndsAsBefore)
{
    // Here the variables are removed, not set empty as in the test above. Standard error joins the
    // pipe, so the checks for absent text cover both streams.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + DEMO_BINARY +
        " --audio=none </dev/null 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find(NoDisplayMessage), std::string::npos) << out;
    EXPECT_EQ(out.find(PlayInTerminalMessage), std::string::npos) << out;
    EXPECT_EQ(out.find(AlternateScreenEntry), std::string::npos) << out;
}

}  // namespace
