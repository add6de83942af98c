// What the text console tells its mirror. Only platform/console*.cpp use it.
#pragma once

#include <cstdint>

// A character was put into the cell (column, row), both counted from 0.
void MirrorGlyph(int column, int row, std::uint8_t c);
// The cursor went down to the start of a row (counted from 0): by a line
// feed, or wrapped after a character written into the last column.
void MirrorLineEnd(bool wrapped, int row);
// Every row is about to move up one, the top row's text to go.
void MirrorBeforeScroll();
// Every row moved up one; the bottom row is blank.
void MirrorScroll();
void MirrorClear();
// The cursor's cell, counted from 0; the terminal mirror moves there on a flush.
void MirrorCursor(int column, int row);
