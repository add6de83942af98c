// The 80 x 25 text console: a cell model with a cursor, mirrored to the
// terminal (ANSI cursor control) or written as a plain stream.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int ConsoleColumns = 80;
constexpr int ConsoleRows = 25;

// Characters are code page 437 bytes; the mirror writes them as UTF-8.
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
void SetCursor(int column, int row);  // counted from 1
int CursorColumn();
int CursorRow();
void ClearText();

// What the console shows, for tests: one row without trailing blanks.
std::string_view ConsoleRowText(int row);  // row counted from 1
char ConsoleCell(int column, int row);

// How the console is mirrored: to a terminal, as a plain stream, or nowhere.
enum class ConsoleMirror { Terminal, Stream, None };
void SetConsoleMirror(ConsoleMirror mirror, int fd);
void FlushConsole();
// UTF-8 for one code page 437 byte.
std::string_view Cp437ToUtf8(std::uint8_t c);
