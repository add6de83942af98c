// The console shown on the host: on a terminal with ANSI cursor control,
// cell for cell; on a pipe or file as a plain stream of what was written.
//
// The stream keeps the characters in the order they were written and ends
// a line with "\n" on a line feed. A wrap at the last column goes on in the
// same line, so that a long message stays whole. A move of the cursor to
// another row writes a "\n" only when the line written so far is not yet
// ended, so that two rows never run together; moves within a row write
// nothing, and the characters simply follow. A character written over one
// that the stream already carries (a progress bar filled in) cannot be
// taken back: that row is held and written again whole, as it then reads,
// once the cursor has left it.
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/console_mirror.h"
#include "platform/terminal.h"

namespace {

struct MirrorState {
    ConsoleMirror mirror = ConsoleMirror::None;
    int fd = -1;
    bool held = false;
    std::string pending;
    // Terminal: where the terminal's cursor is, or -1 when not known.
    int terminalColumn = -1;
    int terminalRow = -1;
    int cursorColumn = 0;
    int cursorRow = 0;
    // Stream: the row whose line is open (written to, not yet ended).
    bool lineOpen = false;
    int streamRow = 0;
    // Stream: the cells of each row that the stream carries, and the row
    // held for writing again whole (-1: none).
    std::bitset<ConsoleColumns> written[ConsoleRows];
    int heldRow = -1;
    // The terminal's cursor was left below the console by FinishConsole,
    // and nothing has been written to the console since.
    bool finished = false;
    std::string noticesWithoutTerminal;
};

MirrorState& Mirror()
{
    static MirrorState state;
    return state;
}

void MoveTerminalCursor(MirrorState& m, int column, int row)
{
    m.pending += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    m.terminalColumn = column;
    m.terminalRow = row;
}

void RedrawTerminal(MirrorState& m)
{
    for (int row = 0; row < ConsoleRows; ++row) {
        MoveTerminalCursor(m, 0, row);
        for (char c : ConsoleRowText(row + 1)) m.pending += Cp437ToUtf8(static_cast<std::uint8_t>(c));
        m.pending += "\x1b[K";
    }
    m.terminalColumn = -1;
}

// Where the shell's next line should start, counted from 1: below the
// cursor's line and below every row that holds text (26: below the last).
int NextLineRow(const MirrorState& m)
{
    int lastText = 0;
    for (int row = 1; row <= ConsoleRows; ++row) {
        if (!ConsoleRowText(row).empty()) lastText = row;
    }
    const int cursorLine = m.cursorRow + 1 + (m.cursorColumn > 0 ? 1 : 0);
    return std::max(lastText + 1, cursorLine);
}

// The held row, written again whole on a line of its own, left open as
// the row's line is.
void ReleaseHeldRow(MirrorState& m)
{
    if (m.heldRow < 0) return;
    const int row = m.heldRow;
    m.heldRow = -1;
    if (m.lineOpen) m.pending += '\n';
    const std::string_view text = ConsoleRowText(row + 1);
    for (char c : text) m.pending += Cp437ToUtf8(static_cast<std::uint8_t>(c));
    m.lineOpen = true;
    m.streamRow = row;
    m.written[row].reset();
    for (std::size_t column = 0; column < text.size(); ++column) m.written[row].set(column);
}

void StreamGlyph(MirrorState& m, int column, int row, std::uint8_t c)
{
    if (m.heldRow == row) return;
    if (m.written[row].test(static_cast<std::size_t>(column))) {
        ReleaseHeldRow(m);
        m.heldRow = row;
        return;
    }
    ReleaseHeldRow(m);
    if (m.lineOpen && m.streamRow != row) m.pending += '\n';
    m.pending += Cp437ToUtf8(c);
    m.written[row].set(static_cast<std::size_t>(column));
    m.lineOpen = true;
    m.streamRow = row;
}

// Whether fd shows on the terminal that fd terminal is.
bool SameTerminal(int fd, int terminal)
{
    struct stat a {};
    struct stat b {};
    if (terminal < 0 || !isatty(fd) || fstat(fd, &a) != 0 || fstat(terminal, &b) != 0) return false;
    return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

void WritePending(MirrorState& m)
{
    std::size_t done = 0;
    while (done < m.pending.size()) {
        const ssize_t n = write(m.fd, m.pending.data() + done, m.pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // nowhere to show it; the console model still holds it
        done += static_cast<std::size_t>(n);
    }
    m.pending.clear();
}

}  // namespace

void MirrorGlyph(int column, int row, std::uint8_t c)
{
    MirrorState& m = Mirror();
    m.finished = false;
    switch (m.mirror) {
    case ConsoleMirror::None:
        return;
    case ConsoleMirror::Terminal:
        if (m.terminalColumn != column || m.terminalRow != row) MoveTerminalCursor(m, column, row);
        m.pending += Cp437ToUtf8(c);
        // After the last column the terminal's own wrap rules take over.
        m.terminalColumn = column + 1 < ConsoleColumns ? column + 1 : -1;
        return;
    case ConsoleMirror::Stream:
        StreamGlyph(m, column, row, c);
        return;
    }
}

void MirrorLineEnd(bool wrapped, int row)
{
    MirrorState& m = Mirror();
    m.finished = false;
    if (m.mirror != ConsoleMirror::Stream) return;
    if (m.heldRow >= 0 && m.heldRow != row) ReleaseHeldRow(m);
    if (wrapped) {
        m.streamRow = row;
    } else {
        m.pending += '\n';
        m.lineOpen = false;
    }
}

void MirrorScroll()
{
    MirrorState& m = Mirror();
    m.finished = false;
    if (m.mirror == ConsoleMirror::Terminal) RedrawTerminal(m);
    if (m.mirror == ConsoleMirror::Stream) {
        --m.streamRow;
        std::move(m.written + 1, m.written + ConsoleRows, m.written);
        m.written[ConsoleRows - 1].reset();
    }
}

void MirrorBeforeScroll()
{
    ReleaseHeldRow(Mirror());
}

void MirrorClear()
{
    MirrorState& m = Mirror();
    m.finished = false;
    if (m.mirror == ConsoleMirror::Stream) ReleaseHeldRow(m);
    for (auto& row : m.written) row.reset();
    if (m.mirror == ConsoleMirror::Terminal) {
        m.pending += "\x1b[2J\x1b[H";
        m.terminalColumn = 0;
        m.terminalRow = 0;
    }
    if (m.mirror == ConsoleMirror::Stream && m.lineOpen) {
        m.pending += '\n';
        m.lineOpen = false;
    }
}

void MirrorCursor(int column, int row)
{
    MirrorState& m = Mirror();
    if (m.cursorColumn != column || m.cursorRow != row) m.finished = false;
    m.cursorColumn = column;
    m.cursorRow = row;
    if (m.mirror == ConsoleMirror::Stream && m.heldRow >= 0 && m.heldRow != row) ReleaseHeldRow(m);
    // A terminal shows progress as it is written, not only at line ends.
    if (m.mirror == ConsoleMirror::Terminal) FlushConsole();
}

void SetConsoleMirror(ConsoleMirror mirror, int fd)
{
    FlushConsole();
    MirrorState& m = Mirror();
    m.mirror = fd < 0 ? ConsoleMirror::None : mirror;
    m.fd = fd;
    m.terminalColumn = -1;
    m.terminalRow = -1;
    m.lineOpen = false;
    m.heldRow = -1;
    m.finished = false;
    for (auto& row : m.written) row.reset();
    NoteTerminalOutput(m.mirror == ConsoleMirror::Terminal ? fd : -1);
}

void FlushConsole()
{
    MirrorState& m = Mirror();
    if (m.held) return;
    // Back from a stop: the shell wrote over the console.
    if (m.mirror == ConsoleMirror::Terminal && TakeResumeNotice()) RedrawTerminal(m);
    if (m.mirror == ConsoleMirror::Terminal && (m.terminalColumn != m.cursorColumn || m.terminalRow != m.cursorRow)) {
        MoveTerminalCursor(m, m.cursorColumn, m.cursorRow);
    }
    WritePending(m);
}

void FinishConsole()
{
    MirrorState& m = Mirror();
    // The terminal video still owns the terminal: its end lets go first.
    if (m.held) return;
    if (m.mirror == ConsoleMirror::Stream) ReleaseHeldRow(m);
    FlushConsole();
    // Once below the console, the cursor stays there: what was written
    // after it (the statistics, a recording's summary) is not gone over.
    if (m.mirror != ConsoleMirror::Terminal || m.finished) return;
    const int row = NextLineRow(m);
    // Below the last row the terminal scrolls to make the line.
    m.pending =
        row > ConsoleRows ? "\x1b[" + std::to_string(ConsoleRows) + ";1H\n" : "\x1b[" + std::to_string(row) + ";1H";
    WritePending(m);
    m.finished = true;
}

void WriteNotice(std::string_view line)
{
    MirrorState& m = Mirror();
    // On the terminal that shows the console, through the console, so that
    // the two keep their places; anywhere else straight to standard error.
    if (m.mirror == ConsoleMirror::Terminal && !m.finished && SameTerminal(STDERR_FILENO, m.fd)) {
        WriteLine(line);
        return;
    }
    FlushConsole();
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (!isatty(STDOUT_FILENO)) m.noticesWithoutTerminal.append(line).push_back('\n');
}

std::string_view NoticesWithoutTerminal()
{
    return Mirror().noticesWithoutTerminal;
}

void HoldConsoleOutput(bool hold)
{
    Mirror().held = hold;
    FlushConsole();
}
