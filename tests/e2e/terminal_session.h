// A real terminal for the tests: one 80 x 25 tmux pane on a private tmux
// server, its screen read back as text, keys typed into it.
#pragma once

#include <sys/types.h>
#include <string>

class TerminalSession {
public:
    // Runs the shell command line in the pane; the pane stays after it ends.
    explicit TerminalSession(const std::string& command);
    ~TerminalSession();  // ends the tmux server and everything in it
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool Started() const { return started_; }
    std::string Screen() const;  // 25 lines
    // True once the screen shows the text.
    bool WaitForScreen(const std::string& text, double seconds) const;
    // Keys in tmux's names ("C-z", "Enter") or, literally, text.
    void SendKey(const std::string& name) const;
    void Type(const std::string& text) const;
    // The settings of the pane's terminal, as "stty -a" prints them.
    std::string TerminalSettings() const;
    // The first child of the pane's shell: the program the command started.
    pid_t ChildOfShell() const;

private:
    std::string Tmux(const std::string& arguments) const;
    std::string socket_;
    bool started_ = false;
};

// A word of "stty -a": true when the setting is on (icanon), false when it
// is off (-icanon).
bool SettingOn(const std::string& settings, const std::string& name);

// A string quoted for the shell.
std::string ShellQuoted(const std::string& text);
