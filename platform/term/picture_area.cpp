/*
 * Turns a terminal's size into the centred rectangle of cells the picture fills: ReadTerminalSize
 * supplies the size, FitPicture shapes and centres the area, and LimitPicture, its last step, caps
 * the cell counts.
 */
#include "platform/term/picture_area.h"

#include <sys/ioctl.h>
#include <algorithm>
#include <cmath>

PictureArea FitPicture(const TerminalSize& size, int rowsFree)
{
    const int columns = std::max(1, size.columns);
    const int rows = std::max(1, size.rows - rowsFree);
    const bool cellKnown = size.cellWidth > 0 && size.cellHeight > 0;
    // A cell's height over its width.
    const double cellShape = cellKnown ? static_cast<double>(size.cellHeight) / size.cellWidth : 2.0;

    PictureArea area;
    area.rows = rows;
    // Clamped first: a claimed cell shape can be far beyond an int's range.
    area.columns = static_cast<int>(std::lround(std::min(rows * cellShape * 4 / 3, columns + 1.0)));
    // Too wide, so the width decides instead: 40 x 25 cells of shape 2 give 41 columns above, then
    // 40 columns and 40 / 2 * 3 / 4 = 15 rows here.
    if (area.columns > columns) {
        area.columns = columns;
        area.rows = std::clamp(static_cast<int>(std::lround(columns / cellShape * 3 / 4)), 1, rows);
    }
    area.columns = std::max(1, area.columns);
    area.column = (columns - area.columns) / 2;
    area.row = (rows - area.rows) / 2;
    return LimitPicture(area, MostPictureColumns, MostPictureRows);
}

PictureArea LimitPicture(const PictureArea& area, int columns, int rows)
{
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    if (area.columns <= columns && area.rows <= rows) return area;
    // The tighter side scales both: 80 x 30 limited to 40 x 20 takes 0.5 and becomes 40 x 15.
    const double scale = std::min(static_cast<double>(columns) / area.columns, static_cast<double>(rows) / area.rows);
    PictureArea limited;
    limited.columns = std::clamp(static_cast<int>(std::lround(area.columns * scale)), 1, columns);
    limited.rows = std::clamp(static_cast<int>(std::lround(area.rows * scale)), 1, rows);
    limited.column = area.column + (area.columns - limited.columns) / 2;
    limited.row = area.row + (area.rows - limited.rows) / 2;
    return limited;
}

TerminalSize ReadTerminalSize(int fd)
{
    winsize window{};
    TerminalSize size;
    // A zero count is treated like a failed call, which also keeps the divisions below from
    // dividing by zero.
    if (ioctl(fd, TIOCGWINSZ, &window) != 0 || window.ws_col == 0 || window.ws_row == 0) return size;
    size.columns = window.ws_col;
    size.rows = window.ws_row;
    if (window.ws_xpixel > 0 && window.ws_ypixel > 0) {
        // Whole division can give 0, which FitPicture takes as an unknown cell size.
        size.cellWidth = window.ws_xpixel / window.ws_col;
        size.cellHeight = window.ws_ypixel / window.ws_row;
    }
    return size;
}
