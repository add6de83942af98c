// The console shown on the host: on a terminal with ANSI cursor control,
// cell for cell; on a pipe or file as a plain stream of what was written.
//
// The stream keeps the characters in the order they were written and ends
// a line with "\n" on a line feed. A wrap at the last column goes on in the
// same line, so that a long message stays whole. A move of the cursor to
// another row writes a "\n" only when the line written so far is not yet
// ended, so that two rows never run together; moves within a row write
// nothing, and the characters simply follow.
#include <unistd.h>
#include <algorithm>
#include <cerrno>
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
        if (m.lineOpen && m.streamRow != row) m.pending += '\n';
        m.pending += Cp437ToUtf8(c);
        m.lineOpen = true;
        m.streamRow = row;
        return;
    }
}

void MirrorLineEnd(bool wrapped, int row)
{
    MirrorState& m = Mirror();
    if (m.mirror != ConsoleMirror::Stream) return;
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
    if (m.mirror == ConsoleMirror::Terminal) RedrawTerminal(m);
    if (m.mirror == ConsoleMirror::Stream) --m.streamRow;
}

void MirrorClear()
{
    MirrorState& m = Mirror();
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
    m.cursorColumn = column;
    m.cursorRow = row;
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
    FlushConsole();
    MirrorState& m = Mirror();
    if (m.mirror != ConsoleMirror::Terminal) return;
    const int row = NextLineRow(m);
    // Below the last row the terminal scrolls to make the line.
    m.pending =
        row > ConsoleRows ? "\x1b[" + std::to_string(ConsoleRows) + ";1H\n" : "\x1b[" + std::to_string(row) + ";1H";
    WritePending(m);
}

void HoldConsoleOutput(bool hold)
{
    Mirror().held = hold;
    FlushConsole();
}
