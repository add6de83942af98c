// What the title's frame at T = 0 must be in each arrangement of its
// lines, drawn from the same font page as the part, and a font to draw.
#pragma once

#include <algorithm>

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

// At T = 0, dx = 0 and dy = 30: every pen stands 30 rows lower.
inline Page ExpectedTitleFrame(const Page& font, bool swapped)
{
    Page page{};
    DrawText("INTRO", 106, 40, font, page, 127);
    if (swapped) {
        DrawText("  KALVERN", 61, 130, font, page, 127);
        DrawText("GRAVOSPLINE 32", 43, 110, font, page, 127);
    } else {
        DrawText("  KALVERN", 61, 110, font, page, 127);
        DrawText("GRAVOSPLINE", 61, 130, font, page, 127);
    }
    BlurPage8(page);
    return page;
}

inline bool SamePicture(const Page& a, const Page& b)
{
    return std::equal(a.data(), a.data() + PictureBytes, b.data());
}
