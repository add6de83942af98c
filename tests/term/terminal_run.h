// The demo in a terminal for the tests: a tmux pane read back cell by cell,
// or a pseudo-terminal this process reads itself.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Waits up to timeout for done() to hold, trying every 50 ms.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A tmux server of its own (socket in a scratch directory) with one
// detached session whose pane runs a shell command; @DIR@ in it names the
// scratch directory.
class TmuxSession {
public:
    TmuxSession(int columns, int rows, const std::string& command);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // capture-pane: the text, with the cells' attributes as SGR when
    // escapes is set (trailing blanks kept then).
    std::string Capture(bool escapes) const;
    // display-message's expansion of a format such as "#{cursor_flag}".
    std::string Format(const std::string& format) const;
    void SendKeys(const std::string& keys) const;
    // Keys by tmux's names ("Right", "PPage"), sent as the pane's terminal
    // sends them.
    void PressKeys(const std::string& names) const;
    void Resize(int columns, int rows) const;
    const std::string& Directory() const { return directory_; }

private:
    std::string Tmux(const std::string& arguments) const;
    std::string directory_;
};

// One cell of a captured pane: its glyph and whether it carries a 24-bit
// colour of its own (foreground or background).
struct PaneCell {
    std::string glyph = " ";
    bool trueColour = false;
    std::uint32_t colours = 0;  // a hash of the cell's colours
    bool operator==(const PaneCell&) const = default;
};
using PaneCells = std::vector<std::vector<PaneCell>>;
// The cells of a capture-pane -e -N text, rows x columns.
PaneCells ParseCapture(const std::string& capture, int columns, int rows);

// The demo on a pseudo-terminal of columns x rows: standard input and
// output on it, standard error to a pipe.
class PtyDemo {
public:
    PtyDemo(int columns, int rows, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment);
    ~PtyDemo();
    PtyDemo(const PtyDemo&) = delete;
    PtyDemo& operator=(const PtyDemo&) = delete;

    // Reads what the terminal has, at most limit bytes, waiting up to
    // waitMs; false at the end of output.
    bool Read(std::size_t limit, int waitMs);
    void Type(const std::string& keys) const;
    void Signal(int signal) const;
    // Reads everything up to the program's end and returns its exit status
    // (an exit code, or 128 + the signal).
    int Finish();
    // The terminal's settings as the program left them.
    termios Settings() const;
    bool Exited();
    int Master() const { return master_; }
    pid_t Pid() const { return child_; }
    const std::string& Output() const { return output_; }
    std::string Errors();

private:
    pid_t child_ = -1;
    int master_ = -1;
    int errors_ = -1;
    int slave_ = -1;  // held open, so that the settings outlive the program
    int status_ = -1;
    std::string output_;
    std::string errorText_;
};
