// Where the picture goes in the terminal: the largest rectangle of cells
// with the 4:3 shape of the VGA monitor, centred. Only platform/term/ and
// its tests use it.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_TERM
#error "platform/term/ is the terminal video's own: other code includes platform/output.h"
#endif

struct TerminalSize {
    int columns = 80;
    int rows = 25;
    // A cell's size in pixels, 0 when the terminal does not tell; then a
    // cell is taken to be twice as tall as wide.
    int cellWidth = 0;
    int cellHeight = 0;
    bool operator==(const TerminalSize&) const = default;
};

// Counted in cells from 0.
struct PictureArea {
    int column = 0;
    int row = 0;
    int columns = 1;
    int rows = 1;
    bool operator==(const PictureArea&) const = default;
};

// The most cells a picture takes, whatever size the terminal claims: two
// cells for each pixel of the 320 x 200 frame each way, more than any mode
// can use, so that libchafa's work space stays under a hundred megabytes.
inline constexpr int MostPictureColumns = 640;
inline constexpr int MostPictureRows = 400;

// rowsFree rows at the bottom stay unused (a picture drawn into the last
// row could scroll the screen). At most MostPictureColumns x
// MostPictureRows, centred in a larger terminal.
PictureArea FitPicture(const TerminalSize& size, int rowsFree = 0);
// The area made smaller, its shape kept, until it has at most columns x
// rows cells (each at least 1), centred where it was.
PictureArea LimitPicture(const PictureArea& area, int columns, int rows);

// The size of the terminal on fd, from TIOCGWINSZ; 80 x 25 with the cell's
// size unknown when fd is no terminal.
TerminalSize ReadTerminalSize(int fd);
