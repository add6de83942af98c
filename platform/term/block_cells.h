// A frame as coloured block characters, one symbol and two colours a cell,
// chosen straight from the frame's pixels. Only platform/term/ and its
// tests and benchmarks use it.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_TERM
#error "platform/term/ is the terminal video's own: other code includes platform/output.h"
#endif

#include <cstdint>
#include <vector>

#include "platform/term/terminal_mode.h"

struct BlockCell {
    char32_t symbol = U' ';
    std::uint32_t foreground = 0;  // 0xRRGGBB
    std::uint32_t background = 0;
    bool operator==(const BlockCell&) const = default;
};

// Each cell is split into the parts its symbols are made of (halves and
// quadrants: 2 x 2; with sextants as well: 2 x 6, which holds both the
// thirds and the halves), each part the mean colour of the frame under it.
// Of the symbols of the set, the cell takes the one whose two parts, each
// at its mean colour, are nearest to the parts' colours (least squared
// error); with every part's area equal that is the symbol nearest to the
// frame's pixels themselves. The symbol and its inverse (colours swapped)
// draw the same: the one that keeps a colour of the cell before is taken,
// so that the terminal is told fewer colours.
class BlockCells {
public:
    BlockCells(TerminalSymbols symbols, int columns, int rows);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // The cells, row by row, for one 320 x 200 frame of 0x00RRGGBB pixels.
    const std::vector<BlockCell>& Convert(const std::uint32_t* pixels);

    // A part of the split and its share of the pixels of the frame.
    struct Taps {
        int first = 0;
        int count = 0;
        int weights = 0;  // index of the first weight
    };

private:
    void ChooseRow(int row);

    TerminalSymbols symbols_;
    int columns_;
    int rows_;
    int partRows_;  // parts of a cell, down
    std::vector<Taps> across_;
    std::vector<Taps> down_;
    std::vector<std::uint32_t> weights_;
    std::vector<std::uint64_t> line_;  // a row of parts summed down, before across
    std::vector<float> parts_;  // r, g, b means of each part, row by row
    std::vector<BlockCell> cells_;
};
