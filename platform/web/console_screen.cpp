// The text console as an 80 x 25 text screen in the page: the cells are
// sent whole whenever the console is flushed after a change.
#include <string>

#include "platform/console.h"
#include "platform/console_mirror.h"
#include "platform/web/web_page.h"
#include "platform/web/web_yield.h"

namespace {

struct ScreenState {
    bool changed = true;
    bool held = false;
    int column = 0;
    int row = 0;
};

ScreenState& State()
{
    static ScreenState state;
    return state;
}

}  // namespace

void MirrorGlyph(int, int, std::uint8_t)
{
    State().changed = true;
}

void MirrorLineEnd(bool, int) {}

void MirrorBeforeScroll() {}

void MirrorScroll()
{
    State().changed = true;
}

void MirrorClear()
{
    State().changed = true;
}

void MirrorCursor(int column, int row)
{
    State().column = column;
    State().row = row;
    State().changed = true;
    // Progress shows as it is written, as on a terminal.
    FlushConsole();
    YieldNowAndThen();
}

// The page is the one place the console shows, whatever the mirror asked.
void SetConsoleMirror(ConsoleMirror, int) {}

void FlushConsole()
{
    ScreenState& s = State();
    if (!s.changed || s.held) return;
    s.changed = false;
    std::string text;
    for (int row = 1; row <= ConsoleRows; ++row) {
        for (char c : ConsoleRowText(row)) text += Cp437ToUtf8(static_cast<std::uint8_t>(c));
        text += '\n';
    }
    web_show_console(text.c_str(), s.column, s.row);
}

void HoldConsoleOutput(bool hold)
{
    State().held = hold;
    FlushConsole();
}

// At the end the page keeps showing the last screen, cursor and all.
void FinishConsole()
{
    FlushConsole();
}

// The page shows no standard error: its own notes go on the console screen.
void WriteNotice(std::string_view line)
{
    WriteLine(line);
}

// The page shows its notes on its screen, read by whoever looks.
std::string_view NoticesWithoutTerminal()
{
    return {};
}
