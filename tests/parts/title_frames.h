// What the title's frame at T = 0 must be in each arrangement of its
// lines, drawn from the same font page as the part, and a font to draw.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gfx/font.h"
#include "gfx/pages.h"

// A font page whose glyphs are solid blocks of ink over their whole ink
// area, so that every character leaves a mark.
inline void MakeBlockFont(Page& font)
{
    FillPage(font, 0);
    const int inkRows[4][2] = {{2, 14}, {18, 30}, {34, 46}, {50, 63}};
    for (const auto& rows : inkRows) {
        for (int row = rows[0]; row <= rows[1]; ++row) {
            for (int column = 0; column < 300; ++column) {
                if (column % 30 >= 5 && column % 30 <= 24) font[static_cast<std::uint16_t>(320 * row + column)] = 15;
            }
        }
    }
}

// The frame with every pen moved by (dx, dy); at T = 0, dx = 0 and dy = 30.
inline Page ExpectedTitleFrame(const Page& font, bool swapped, int dx = 0, int dy = 30)
{
    Page page{};
    auto at = [](int v) { return static_cast<std::int16_t>(v); };
    DrawText("INTRO", at(106 + dx), at(10 + dy), font, page, 127);
    DrawText("K77k", at(115 + dx), at(170 + dy), font, page, 127);
    if (swapped) {
        DrawText("  KALVERN", at(61 + dx), at(100 + dy), font, page, 127);
        DrawText("GRAVOSPLINE 32", at(43 + dx), at(80 + dy), font, page, 127);
    } else {
        DrawText("  KALVERN", at(61 + dx), at(80 + dy), font, page, 127);
        DrawText("GRAVOSPLINE", at(61 + dx), at(100 + dy), font, page, 127);
    }
    BlurPage8(page);
    return page;
}

inline bool SamePicture(const Page& a, const Page& b)
{
    return std::equal(a.data(), a.data() + PictureBytes, b.data());
}
