// The demo in a real terminal (a tmux pane): every signal that ends or
// stops it gives the terminal back as it was, and its text stays where the
// console put it, with the shell's next line below.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_demo.h"
#include "terminal_session.h"

namespace fs = std::filesystem;

namespace {

std::string Demo()
{
    return ShellQuoted(DEMO_BINARY);
}

std::string ReadWhenThere(const fs::path& path, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    while (!fs::exists(path) || fs::file_size(path) == 0) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& screen)
{
    std::vector<std::string> lines;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct EndingSignal {
    const char* key;  // typed, or sent with kill when empty
    int signal;
};

TEST(Terminal, EndingSignalsGiveTheTerminalBackAndExitWith128PlusTheSignal)
{
    const EndingSignal cases[] = {{"C-c", SIGINT}, {"C-\\", SIGQUIT}, {"", SIGTERM}, {"", SIGHUP}};
    for (const EndingSignal& c : cases) {
        ScratchDirectory dir;
        const fs::path tmp = fs::path(dir.path()) / "tmp";
        fs::create_directory(tmp);
        // The pane's shell outlives the signal and reports; the demo is its
        // child.
        const std::string script = "trap : INT QUIT; TMPDIR=" + ShellQuoted(tmp) + " " + Demo() +
            " --video=none --audio=none; echo \"$?\" > " + ShellQuoted(dir.path() + "/exit") + "; stty -a > " +
            ShellQuoted(dir.path() + "/stty");
        TerminalSession terminal(script);
        ASSERT_TRUE(terminal.Started());
        ASSERT_TRUE(terminal.WaitForScreen("7. Nosound", 20)) << terminal.Screen();
        ASSERT_FALSE(SettingOn(terminal.TerminalSettings(), "icanon")) << "raw at the card menu";
        if (*c.key != '\0') {
            terminal.SendKey(c.key);
        } else {
            kill(terminal.ChildOfShell(), c.signal);
        }
        const std::string exitCode = ReadWhenThere(dir.path() + "/exit", 10);
        EXPECT_EQ(exitCode, std::to_string(128 + c.signal) + "\n") << "signal " << c.signal;
        const std::string settings = ReadWhenThere(dir.path() + "/stty", 10);
        for (const char* setting : {"icanon", "echo", "icrnl", "isig"}) {
            EXPECT_TRUE(SettingOn(settings, setting)) << setting << " after signal " << c.signal << "\n" << settings;
        }
        EXPECT_TRUE(fs::is_empty(tmp)) << "the private directory goes on signal " << c.signal;
    }
}

TEST(Terminal, StopGivesTheShellItsTerminalAndContinueTakesRawKeysBack)
{
    ScratchDirectory dir;
    // dash keeps the settings a stopped job left, so what is seen is the
    // demo's doing.
    TerminalSession terminal("PS1='$ ' sh -i");
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.WaitForScreen("$", 10));
    terminal.Type(Demo() + " --video=none --audio=none -D " + ShellQuoted(dir.path()));
    terminal.SendKey("Enter");
    ASSERT_TRUE(terminal.WaitForScreen("7. Nosound", 20)) << terminal.Screen();

    terminal.SendKey("C-z");
    ASSERT_TRUE(terminal.WaitForScreen("Stopped", 10)) << terminal.Screen();
    const std::string stopped = terminal.TerminalSettings();
    EXPECT_TRUE(SettingOn(stopped, "icanon")) << stopped;
    EXPECT_TRUE(SettingOn(stopped, "echo")) << stopped;

    terminal.Type("fg");
    terminal.SendKey("Enter");
    ASSERT_TRUE(terminal.WaitForScreen(" Select Your 32VaRe Sound Card:", 10)) << terminal.Screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string continued = terminal.TerminalSettings();
    EXPECT_FALSE(SettingOn(continued, "icanon")) << continued;
    EXPECT_FALSE(SettingOn(continued, "echo")) << continued;
    // One key, no Enter: the menu takes it and the show runs to its end.
    terminal.Type("7");
    EXPECT_TRUE(terminal.WaitForScreen("32 VaRe overflow", 20)) << terminal.Screen();
}

// The statistics come after the end screen, on standard error; the shell's
// next line comes below them, not over the last of them.
TEST(Terminal, StatisticsAfterTheEndScreenStayWholeAndTheShellGoesOnBelowThem)
{
    ScratchDirectory dir;
    TerminalSession terminal("clear; " + Demo() +
                             " --card=7 --video=none --audio=none --clock=virtual --seed=1 --stats -D " +
                             ShellQuoted(dir.path()) + "; echo PROMPT");
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.WaitForScreen("PROMPT", 20)) << terminal.Screen();
    const std::vector<std::string> lines = Lines(terminal.Screen());
    const std::regex statistics(
        R"([a-z0-9][a-z0-9 ]*[a-z0-9] +[0-9]+ frames +[0-9.]+ s +[0-9.]+ us checksum [0-9a-f]{16}.*)");
    std::size_t statisticsLines = 0;
    std::size_t lastStatistics = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!std::regex_match(lines[i], statistics)) continue;
        ++statisticsLines;
        lastStatistics = i;
    }
    EXPECT_EQ(statisticsLines, 9u) << terminal.Screen();
    const auto prompt = std::find(lines.begin(), lines.end(), "PROMPT");
    ASSERT_NE(prompt, lines.end()) << terminal.Screen();
    EXPECT_GT(static_cast<std::size_t>(prompt - lines.begin()), lastStatistics) << terminal.Screen();
}

// Without a display the show plays in the terminal; the end screen then
// reads as it does without a picture, and the shell goes on below it.
TEST(Terminal, NoDisplayPlaysInTheTerminalAndTheShellGoesOnBelowTheEndScreen)
{
    auto screenAfterNosound = [](const std::string& environment, const std::string& video) {
        ScratchDirectory dir;
        TerminalSession terminal(environment + Demo() + video + " --audio=none -D " + ShellQuoted(dir.path()) +
                                 "; echo PROMPT");
        EXPECT_TRUE(terminal.Started());
        EXPECT_TRUE(terminal.WaitForScreen("7. Nosound", 20)) << terminal.Screen();
        terminal.Type("7");
        EXPECT_TRUE(terminal.WaitForScreen("PROMPT", 20)) << terminal.Screen();
        return Lines(terminal.Screen());
    };
    const std::vector<std::string> fallback =
        screenAfterNosound("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER ", "");
    const std::vector<std::string> none = screenAfterNosound("", " --video=none");
    EXPECT_EQ(fallback, none);
    const auto prompt = std::find(fallback.begin(), fallback.end(), "PROMPT");
    const auto lastText = std::find(fallback.begin(), fallback.end(), "32 VaRe overflow");
    ASSERT_NE(prompt, fallback.end());
    ASSERT_NE(lastText, fallback.end());
    EXPECT_GT(prompt, lastText) << "the prompt lands below the end screen";
}

TEST(Terminal, SoundLibraryOutputIsDroppedAndTheMessagesStayWhole)
{
    ScratchDirectory dir;
    // A device name that ALSA does not know: it fails, and says so at length.
    const std::string script = "SDL_AUDIODRIVER=alsa AUDIODEV=no-such-device " + Demo() + " --video=none -D " +
        ShellQuoted(dir.path()) + "; echo PROMPT";
    TerminalSession terminal(script);
    ASSERT_TRUE(terminal.Started());
    ASSERT_TRUE(terminal.WaitForScreen("7. Nosound", 20)) << terminal.Screen();
    terminal.Type("1");
    ASSERT_TRUE(terminal.WaitForScreen("PROMPT", 20)) << terminal.Screen();
    const std::string screen = terminal.Screen();
    EXPECT_EQ(screen.find("ALSA lib"), std::string::npos) << screen;
    const std::vector<std::string> lines = Lines(screen);
    std::size_t menuEnd = 0;
    while (menuEnd < lines.size() && lines[menuEnd] != "   7. Nosound") ++menuEnd;
    ASSERT_LT(menuEnd + 4, lines.size()) << screen;
    EXPECT_EQ(lines[menuEnd + 1], "");
    EXPECT_EQ(lines[menuEnd + 2], "Sound device does not respond");
    EXPECT_EQ(lines[menuEnd + 3].rfind("No sound device could be opened: ", 0), 0u) << screen;
    std::size_t last = menuEnd + 3;
    while (last < lines.size() && lines[last] != "Start the demo with --audio=none to watch it without sound.") ++last;
    ASSERT_LT(last + 1, lines.size()) << screen;
    EXPECT_EQ(lines[last + 1], "PROMPT") << screen;
}

}  // namespace
