// The picture's place: 4:3 on the screen, centred, as large as it fits.
#include <gtest/gtest.h>

#include "platform/term/picture_area.h"

namespace {

struct AreaCase {
    TerminalSize size;
    int rowsFree;
    PictureArea expected;
};

TEST(PictureAreaTest, LargestCentredFourByThreeRectangle)
{
    const AreaCase cases[] = {
        // Cells twice as tall as wide when the terminal does not say.
        {{80, 25, 0, 0}, 0, {6, 0, 67, 25}},
        {{160, 50, 0, 0}, 0, {13, 0, 133, 50}},
        {{200, 60, 0, 0}, 0, {20, 0, 160, 60}},
        // Too narrow for the full height: the width decides, centred
        // vertically.
        {{80, 60, 0, 0}, 0, {0, 15, 80, 30}},
        // The cell's own size: 8 x 16 is the same shape; square cells make a
        // picture half as wide.
        {{80, 25, 8, 16}, 0, {6, 0, 67, 25}},
        {{80, 25, 10, 10}, 0, {23, 0, 33, 25}},
        // The last row kept free for pictures that could scroll.
        {{80, 25, 0, 0}, 1, {8, 0, 64, 24}},
        // Nothing too small to show.
        {{1, 1, 0, 0}, 1, {0, 0, 1, 1}},
        // A large terminal gets its whole height...
        {{400, 120, 0, 0}, 0, {40, 0, 320, 120}},
        // ...but what a terminal claims beyond 640 x 400 cells is not
        // filled: the picture stays at that, centred, in its shape.
        {{65535, 65535, 0, 0}, 0, {32447, 32647, 640, 240}},
        {{65535, 65535, 10, 10}, 0, {32501, 32567, 533, 400}},
    };
    for (const AreaCase& c : cases) {
        const PictureArea area = FitPicture(c.size, c.rowsFree);
        EXPECT_EQ(area, c.expected) << c.size.columns << "x" << c.size.rows << " cell " << c.size.cellWidth << "x"
                                    << c.size.cellHeight << ": " << area.column << "," << area.row << " "
                                    << area.columns << "x" << area.rows;
    }
}

}  // namespace
