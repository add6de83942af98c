// The 80 x 25 text console: a cell model with a cursor, mirrored to the
// terminal (ANSI cursor control) or written as a plain stream.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int ConsoleColumns = 80;
constexpr int ConsoleRows = 25;

// Characters are code page 437 bytes; the mirror writes them as UTF-8.
// Carriage return, line feed and backspace move the cursor; every other
// byte is a glyph. Writing the last column moves the cursor to the next
// row, and going past row 25 scrolls the screen up.
void WriteText(std::string_view text);
void WriteText(char c);
void WriteText(long long value);
void WriteText(int value);
void WriteText(unsigned value);
void WriteText(long value);
void WriteText(unsigned long value);
void WriteLine();
void WriteLine(std::string_view text);
void WriteLine(long long value);
// Counted from 1; like the PC's GotoXY, a position off the screen is ignored.
void SetCursor(int column, int row);
int CursorColumn();
int CursorRow();
void ClearText();

// What the console shows, for tests: one row without trailing blanks.
std::string_view ConsoleRowText(int row);  // row counted from 1
char ConsoleCell(int column, int row);

// How the console is mirrored: to a terminal, as a plain stream, or nowhere.
// Terminal: ANSI cursor control, written as it changes. Stream: the
// characters in the order written, "\n" for each line feed (a wrap at the
// last column continues the line), and a "\n" before writing on another row
// when the current line is not yet ended. The stream is written out at each
// line end, before a wait for a key and at the end of the program.
enum class ConsoleMirror { Terminal, Stream, None };
void SetConsoleMirror(ConsoleMirror mirror, int fd);
void FlushConsole();
// While held, the mirror keeps what is written and writes it out when let
// go (the terminal video owns the terminal meanwhile).
void HoldConsoleOutput(bool hold);
// At the program's own end: the console written out, and the terminal's
// cursor left at the start of the line below the console's last text, so
// that the shell goes on below it. Called again with nothing new written to
// the console, it leaves the cursor where it is, below whatever came after.
void FinishConsole();
// A line of this build's own, beside the original's screens (no display, no
// sound device, a recording's end): on standard error. Where standard error
// is the terminal that shows the console, it is written as a console line,
// so that neither overwrites the other.
void WriteNotice(std::string_view line);
// The notes written while standard output was no terminal (a program started
// from a desktop launcher, where nobody reads standard error), one a line;
// empty when there were none.
std::string_view NoticesWithoutTerminal();
// UTF-8 for one code page 437 byte.
std::string_view Cp437ToUtf8(std::uint8_t c);
