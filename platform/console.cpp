// The 80 x 25 text console of the PC: the cells, the cursor and the rules
// by which writing moves it (line feed, wrap at the last column, scroll).
#include "platform/console.h"

#include <cstring>
#include <string>

#include "platform/console_mirror.h"

namespace {

// The cursor stays on a cell of the screen, column 0 to 79 and row 0 to 24: every function that
// moves it wraps, scrolls or checks the range, so Put indexes cells unchecked.
struct ConsoleState {
    char cells[ConsoleRows][ConsoleColumns];
    int column = 0;  // counted from 0
    int row = 0;
};

ConsoleState& Console()
{
    static ConsoleState console = [] {
        ConsoleState fresh;
        std::memset(fresh.cells, ' ', sizeof fresh.cells);
        return fresh;
    }();
    return console;
}

void ScrollUp(ConsoleState& console)
{
    // Told before the move, while the top row's text can still be read from the cells.
    MirrorBeforeScroll();
    // The rows lie end to end, so one overlapping move of 24 x 80 = 1920 bytes shifts them all.
    std::memmove(console.cells[0], console.cells[1], sizeof console.cells - ConsoleColumns);
    std::memset(console.cells[ConsoleRows - 1], ' ', ConsoleColumns);
    MirrorScroll();
}

// Leaves the column alone; on the bottom row the text moves up instead of the cursor going down.
void LineFeed(ConsoleState& console)
{
    if (console.row == ConsoleRows - 1) {
        ScrollUp(console);
    } else {
        ++console.row;
    }
}

// One byte through the PC's teletype rules: carriage return, line feed,
// backspace and bell act; every other byte is a glyph.
void Put(std::uint8_t c)
{
    ConsoleState& console = Console();
    switch (c) {
    case '\r':
        console.column = 0;
        return;
    case '\n':
        LineFeed(console);
        MirrorLineEnd(false, console.row);
        return;
    case '\b':
        // Moves only: the cell keeps its glyph, and column 0 does not go back to the row above.
        if (console.column > 0) --console.column;
        return;
    case '\a':
        return;
    default:
        break;
    }
    console.cells[console.row][console.column] = static_cast<char>(c);
    MirrorGlyph(console.column, console.row, c);
    // The wrap comes with the 80th glyph, not before the 81st: 80 characters from column 0 of row
    // 3 leave the cursor on row 4, and a WriteLine then ends on row 5.
    if (++console.column == ConsoleColumns) {
        console.column = 0;
        LineFeed(console);
        MirrorLineEnd(true, console.row);
    }
}

// Ends each write, so the mirror hears of the cursor once a call, not once a byte.
void Done()
{
    MirrorCursor(Console().column, Console().row);
}

}  // namespace

void WriteText(std::string_view text)
{
    for (char c : text) Put(static_cast<std::uint8_t>(c));
    Done();
}

void WriteText(char c)
{
    Put(static_cast<std::uint8_t>(c));
    Done();
}

void WriteText(long long value)
{
    WriteText(std::string_view(std::to_string(value)));
}

void WriteText(int value)
{
    WriteText(static_cast<long long>(value));
}

void WriteText(unsigned value)
{
    WriteText(static_cast<long long>(value));
}

void WriteText(long value)
{
    WriteText(static_cast<long long>(value));
}

void WriteText(unsigned long value)
{
    // Not by way of long long, which cannot hold the upper half of a 64-bit unsigned long.
    WriteText(std::string_view(std::to_string(value)));
}

void WriteLine()
{
    // The line feed keeps the column, so the return must bring it to 0.
    Put('\r');
    Put('\n');
    Done();
    FlushConsole();
}

void WriteLine(std::string_view text)
{
    WriteText(text);
    WriteLine();
}

void WriteLine(long long value)
{
    WriteText(value);
    WriteLine();
}

// Like the PC's GotoXY, a position outside the screen is ignored.
void SetCursor(int column, int row)
{
    if (column < 1 || column > ConsoleColumns || row < 1 || row > ConsoleRows) return;
    Console().column = column - 1;
    Console().row = row - 1;
    Done();
}

int CursorColumn()
{
    return Console().column + 1;
}

int CursorRow()
{
    return Console().row + 1;
}

void ClearText()
{
    ConsoleState& console = Console();
    std::memset(console.cells, ' ', sizeof console.cells);
    console.column = 0;
    console.row = 0;
    MirrorClear();
    Done();
}

// The view points into the live cells, so later writing changes what it shows; a blank row gives
// an empty one.
std::string_view ConsoleRowText(int row)
{
    if (row < 1 || row > ConsoleRows) return {};
    std::string_view text(Console().cells[row - 1], ConsoleColumns);
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

char ConsoleCell(int column, int row)
{
    if (column < 1 || column > ConsoleColumns || row < 1 || row > ConsoleRows) return ' ';
    return Console().cells[row - 1][column - 1];
}
