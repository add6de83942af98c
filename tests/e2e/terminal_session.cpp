/*
 * Drives a program in a detached tmux pane by running tmux, stty and the shell as commands and
 * reading back what they print. Each session has its own socket, and every later tmux command
 * names it, so the user's own tmux server is left alone. The constructor starts the server, the
 * other methods ask it for the screen, the terminal or a process number, and the destructor ends
 * it and waits for the program to go.
 */
#include "terminal_session.h"

#include <unistd.h>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The command's exit status is dropped: callers judge by the text, which is empty when popen
// fails.
std::string Run(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
        pclose(pipe);
    }
    return output;
}

}  // namespace

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    // A quote inside the text closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool SettingOn(const std::string& settings, const std::string& name)
{
    std::istringstream words(settings);
    std::string word;
    while (words >> word) {
        // stty ends some entries with a semicolon. Whole words are compared, so echo is not
        // mistaken for echoe.
        if (!word.empty() && word.back() == ';') word.pop_back();
        if (word == name) return true;
        if (word == "-" + name) return false;
    }
    return false;
}

TerminalSession::TerminalSession(const std::string& command)
{
    static int sessions = 0;
    // The process number keeps parallel test programs apart, the counter the sessions within one.
    socket_ = "/tmp/demo-e2e-tmux-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
    // The pane outlives the command by a quiet wait, so that its last screen
    // can be read as it was left (tmux's own note on a dead pane would move it).
    const std::string started =
        Run("TERM=xterm tmux -S " + ShellQuoted(socket_) + " -f /dev/null new-session -d -x 80 -y 25 " +
            ShellQuoted(command + "; exec sleep 600") + " 2>&1 && echo started");
    // The echo runs only if tmux succeeded; otherwise its error text is what comes back.
    started_ = started.find("started") != std::string::npos;
}

TerminalSession::~TerminalSession()
{
    // What still runs in the pane gets its hangup; the test's directories
    // are removed only once it is gone.
    const pid_t child = ChildOfShell();
    // The child had to be looked up before this, while the server could still answer.
    Tmux("kill-server");
    unlink(socket_.c_str());
    // Signal 0 only asks whether the process exists. The wait is at most about 100 times 20 ms, 2
    // seconds; a child of -1 must not reach kill, where it means every process.
    for (int i = 0; i < 100 && child > 0 && kill(child, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string TerminalSession::Tmux(const std::string& arguments) const
{
    return Run("tmux -S " + ShellQuoted(socket_) + " " + arguments + " 2>/dev/null");
}

std::string TerminalSession::Screen() const
{
    return Tmux("capture-pane -p");
}

bool TerminalSession::WaitForScreen(const std::string& text, double seconds) const
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // The screen is read before the clock, so it is looked at once even with a limit of 0.
        if (Screen().find(text) != std::string::npos) return true;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void TerminalSession::SendKey(const std::string& name) const
{
    Tmux("send-keys " + ShellQuoted(name));
}

void TerminalSession::Type(const std::string& text) const
{
    // With -l the text "Enter" is typed as five letters, not as the key.
    Tmux("send-keys -l " + ShellQuoted(text));
}

std::string TerminalSession::TerminalSettings() const
{
    std::string tty = Tmux("display-message -p '#{pane_tty}'");
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return Run("stty -F " + ShellQuoted(tty) + " -a");
}

pid_t TerminalSession::ChildOfShell() const
{
    std::string pid = Tmux("display-message -p '#{pane_pid}'");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    // Stays -1 when the list is empty or cannot be opened.
    pid_t child = -1;
    children >> child;
    return child;
}
