/*
 * Runs programs in a terminal and lets a test look at the outcome, in two ways. A TmuxSession
 * passes each request as its own tmux command to a server on a private socket, and ParseCapture
 * turns captured text into cells, with ApplySgr tracking the colours. A PtyDemo forks its child
 * onto a pseudo-terminal; output gathers in output_ only while Read runs, directly or through
 * Finish, so a test that stops reading lets the terminal fill up. Exited reaps the child and keeps
 * the result in status_, which Finish and the destructor consult.
 */
#include "terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested before the clock, so done() runs at least once even with a zero timeout.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

TmuxSession::TmuxSession(int columns, int rows, const std::string& command)
{
    std::string pattern = std::filesystem::temp_directory_path() / "term-test-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so pattern is the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    directory_ = pattern;
    std::string line = command;
    for (std::size_t at; (at = line.find("@DIR@")) != std::string::npos;) line.replace(at, 5, directory_);
    // The command travels inside single quotes through a shell, so it must not contain one itself.
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " '" + line + "'");
}

TmuxSession::~TmuxSession()
{
    // The server goes first: its socket lies in the directory removed next, and the command needs
    // it to reach the server.
    Tmux("kill-server");
    std::filesystem::remove_all(directory_);
}

// Runs one tmux command through the shell and returns its standard output. Error text and exit
// status are dropped, so a failed command usually shows up as an empty string.
std::string TmuxSession::Tmux(const std::string& arguments) const
{
    // A server of its own even when the tests run inside tmux.
    const std::string line = "env -u TMUX tmux -f /dev/null -S " + directory_ + "/socket " + arguments + " 2>/dev/null";
    std::FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return {};
    std::string out;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    pclose(pipe);
    return out;
}

std::string TmuxSession::Capture(bool escapes) const
{
    return Tmux(escapes ? "capture-pane -p -e -N" : "capture-pane -p");
}

std::string TmuxSession::Format(const std::string& format) const
{
    std::string value = Tmux("display-message -p '" + format + "'");
    // tmux ends the message with a newline, which would spoil comparisons such as == "1".
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

void TmuxSession::SendKeys(const std::string& keys) const
{
    // With -l the text is typed literally: "Right" would arrive as five letters, where PressKeys
    // sends the arrow key.
    Tmux("send-keys -l '" + keys + "'");
}

void TmuxSession::PressKeys(const std::string& names) const
{
    Tmux("send-keys " + names);
}

void TmuxSession::Resize(int columns, int rows) const
{
    Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

namespace {

// The drawing state that SGR sequences change step by step; it applies to every glyph until the
// next change.
struct Pen {
    int fg = -1;  // -1 default, 0..255 indexed, 256 + 0xRRGGBB direct
    int bg = -1;
    bool reverse = false;
};

void ApplySgr(const std::string& parameters, Pen& pen)
{
    std::vector<int> p;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = parameters.find(';', start);
        const std::string field = parameters.substr(start, end - start);
        // An empty field counts as 0, so a bare ESC[m resets the pen just as ESC[0m does.
        p.push_back(field.empty() ? 0 : std::atoi(field.c_str()));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int code = p[i];
        if (code == 0) {
            pen = {};
        } else if (code == 7) {
            pen.reverse = true;
        } else if (code == 27) {
            pen.reverse = false;
        } else if (code == 39) {
            pen.fg = -1;
        } else if (code == 49) {
            pen.bg = -1;
        } else if (code == 38 || code == 48) {
            int& target = code == 38 ? pen.fg : pen.bg;
            if (i + 1 < p.size() && p[i + 1] == 5 && i + 2 < p.size()) {
                target = p[i + 2];
                // Steps over the operands, so that the 7 in 38;5;7 is not then taken for reverse
                // video.
                i += 2;
            } else if (i + 1 < p.size() && p[i + 1] == 2 && i + 4 < p.size()) {
                // 38;2;255;128;0 gives 256 + 0xFF8000. The offset keeps direct black (256) apart
                // from indexed colour 0.
                target = 256 + (p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
                i += 4;
            }
        } else if (code >= 30 && code <= 37) {
            pen.fg = code - 30;
        } else if (code >= 40 && code <= 47) {
            pen.bg = code - 40;
        } else if (code >= 90 && code <= 97) {
            // The bright colours follow the eight plain ones: 90 becomes index 8, 97 index 15.
            pen.fg = code - 90 + 8;
        } else if (code >= 100 && code <= 107) {
            pen.bg = code - 100 + 8;
        }
    }
}

}  // namespace

PaneCells ParseCapture(const std::string& capture, int columns, int rows)
{
    PaneCells cells(static_cast<std::size_t>(rows), std::vector<PaneCell>(static_cast<std::size_t>(columns)));
    // Lives across newlines, since a colour set on one row can carry on into the next.
    Pen pen;
    int row = 0;
    int column = 0;
    for (std::size_t i = 0; i < capture.size() && row < rows;) {
        const unsigned char c = static_cast<unsigned char>(capture[i]);
        if (c == '\n') {
            ++row;
            column = 0;
            ++i;
        } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
            // Looks for the sequence's final byte, 0x40 to 0x7e. Sequences ending in anything but
            // 'm' are skipped without effect, and one cut off by the end of the text ends the
            // loop.
            std::size_t end = i + 2;
            while (end < capture.size() && (capture[end] < 0x40 || capture[end] > 0x7e)) ++end;
            if (end < capture.size() && capture[end] == 'm') ApplySgr(capture.substr(i + 2, end - i - 2), pen);
            i = end + 1;
        } else {
            // The UTF-8 lead byte tells the glyph's length: 0xE2 starts one of three bytes. Each
            // glyph advances one column, whatever its width.
            std::size_t length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            if (column < columns) {
                PaneCell& cell = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                cell.glyph = capture.substr(i, length);
                cell.trueColour = pen.fg >= 256 || pen.bg >= 256;
                // Default colours without reverse give 0, the value of an untouched PaneCell, so a
                // plain space compares equal to a blank cell.
                cell.colours = static_cast<std::uint32_t>((pen.fg + 1) * 31 + (pen.bg + 1) * 7 + pen.reverse);
            }
            ++column;
            i += length;
        }
    }
    return cells;
}

PtyDemo::PtyDemo(int columns, int rows, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment)
{
    int errorPipe[2];
    if (pipe(errorPipe) != 0) std::abort();
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
    for (const std::string& change : environment) {
        // The name keeps its '=', so that TERM= does not match TERMINFO=. Each change must
        // therefore contain one. "NAME=" with nothing after it just removes the variable.
        const std::string name = change.substr(0, change.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (change.size() > name.size()) env.push_back(change);
    }
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
        // forkpty has put all three standard streams on the terminal; this moves standard error to
        // the pipe.
        dup2(errorPipe[1], 2);
        close(errorPipe[0]);
        close(errorPipe[1]);
        std::vector<char*> argv{const_cast<char*>(DEMO_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(DEMO_BINARY, argv.data(), envp.data());
        // Reached only if execve fails; _exit avoids running the test process's exit handlers in
        // the child.
        _exit(127);
    }
    // The parent's copy of the write end must go, or the pipe would never report its end.
    close(errorPipe[1]);
    errors_ = errorPipe[0];
    // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal.
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    fcntl(errors_, F_SETFL, O_NONBLOCK);
}

PtyDemo::~PtyDemo()
{
    // Once Exited has reaped the child its pid may belong to another process, so only an unreaped
    // one is killed and waited for.
    if (status_ < 0 && child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (errors_ >= 0) close(errors_);
    if (slave_ >= 0) close(slave_);
}

bool PtyDemo::Read(std::size_t limit, int waitMs)
{
    pollfd ready{master_, POLLIN, 0};
    // A timeout also returns true: it means the output may go on, not that bytes arrived.
    if (poll(&ready, 1, waitMs) <= 0) return true;
    std::array<char, 65536> buffer;
    const ssize_t n = read(master_, buffer.data(), std::min(limit, buffer.size()));
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;  // EIO once the last writer has gone
    output_.append(buffer.data(), static_cast<std::size_t>(n));
    return true;
}

void PtyDemo::Type(const std::string& keys) const
{
    [[maybe_unused]] ssize_t ignored = write(master_, keys.data(), keys.size());
}

void PtyDemo::Signal(int signal) const
{
    kill(child_, signal);
}

bool PtyDemo::Exited()
{
    if (status_ >= 0) return true;
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) != child_) return false;
    // Death by SIGTERM (15) gives 143. The value is kept because a child can be waited for only
    // once.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

int PtyDemo::Finish()
{
    // A program that hangs is ended after a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const std::size_t before = output_.size();
        const bool open = Read(65536, 100);
        // While slave_ is open, Linux reports no EIO when the child goes, so the end is taken to
        // be an exited child and a read that added nothing.
        if (!open || (Exited() && output_.size() == before)) break;
        if (std::chrono::steady_clock::now() > deadline) kill(child_, SIGKILL);
    }
    while (!Exited()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return status_;
}

termios PtyDemo::Settings() const
{
    termios settings{};
    tcgetattr(slave_, &settings);
    return settings;
}

std::string PtyDemo::Errors()
{
    std::array<char, 4096> buffer;
    // The pipe is non-blocking, so this stops when nothing is waiting, even with the child still
    // running; later calls add to the same text.
    for (ssize_t n; (n = read(errors_, buffer.data(), buffer.size())) > 0;) {
        errorText_.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return errorText_;
}
