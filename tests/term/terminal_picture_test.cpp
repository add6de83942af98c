// The images sent to pixel terminals: their size in pixels.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/term/terminal_picture.h"

namespace {

// Draws one plain frame through TerminalPicture for several terminal and cell sizes, then reads
// the image's width and height back out of the escape sequence with the case's pattern. The first
// test checks ordinary cells for size and shape, the second checks that very large cells do not
// make the image grow with them.
struct ImageCase {
    TerminalPixels pixels;
    TerminalSize size;
    const char* header;  // the pattern of the image's width and height
    int maxWidth;
};

TEST(TerminalPictureTest, ImagesKeepTheShapeAndKittysStaySmall)
{
    const std::vector<std::uint32_t> frame(ScreenBytes, 0x00c08040u);
    const ImageCase cases[] = {
        // kitty scales to its cells itself: no more than twice the frame.
        {TerminalPixels::Kitty, {200, 60, 10, 20}, "s=([0-9]+),v=([0-9]+)", 2 * ScreenWidth},
        {TerminalPixels::Kitty, {80, 25, 8, 16}, "s=([0-9]+),v=([0-9]+)", 2 * ScreenWidth},
        // A sixel image is drawn pixel for pixel: the cells' own size.
        {TerminalPixels::Sixel, {80, 25, 10, 20}, "\"1;1;([0-9]+);([0-9]+)", 800},
    };
    for (const ImageCase& c : cases) {
        // Only the pixel protocol and the size vary between cases; colours and symbols stay fixed.
        TerminalPicture picture({c.pixels, TerminalColours::TrueColour, TerminalSymbols::Quadrants}, c.size);
        std::string out;
        picture.Draw(frame.data(), out);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex(c.header))) << out.substr(0, 80);
        const int width = std::stoi(m[1]);
        const int height = std::stoi(m[2]);
        EXPECT_LE(width, c.maxWidth) << c.size.columns << "x" << c.size.rows;
        // The width must also use most of the limit. For the sixel case, 80 columns of 10 pixels
        // give 800, so it has to lie above 600.
        EXPECT_GT(width, c.maxWidth * 3 / 4) << c.size.columns << "x" << c.size.rows;
        // The cast keeps the fraction: 640 / 480 in integers would be 1. The tolerance leaves room
        // for rounding to whole cells, as 670 x 500 gives 1.34.
        EXPECT_NEAR(static_cast<double>(width) / height, 4.0 / 3.0, 0.05) << width << "x" << height;
    }
}

// Cells of 819 x 2730 are what 65535 x 65535 pixels come to when divided over 80 columns and 24
// rows. Only upper limits are checked here, and 1920 x 1440 is itself 4:3.
TEST(TerminalPictureTest, ClaimedCellSizesGiveImagesOfBoundedPixels)
{
    const std::vector<std::uint32_t> frame(ScreenBytes, 0x00c08040u);
    const ImageCase cases[] = {
        {TerminalPixels::Sixel, {80, 25, 40, 80}, "\"1;1;([0-9]+);([0-9]+)", 1920},
        {TerminalPixels::Sixel, {80, 24, 819, 2730}, "\"1;1;([0-9]+);([0-9]+)", 1920},
        {TerminalPixels::Kitty, {80, 24, 819, 2730}, "s=([0-9]+),v=([0-9]+)", 2 * ScreenWidth},
    };
    for (const ImageCase& c : cases) {
        TerminalPicture picture({c.pixels, TerminalColours::TrueColour, TerminalSymbols::Quadrants}, c.size);
        std::string out;
        picture.Draw(frame.data(), out);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex(c.header))) << out.substr(0, 80);
        EXPECT_LE(std::stoi(m[1]), c.maxWidth) << "cell " << c.size.cellWidth << "x" << c.size.cellHeight;
        EXPECT_LE(std::stoi(m[2]), 1440) << "cell " << c.size.cellWidth << "x" << c.size.cellHeight;
    }
}

}  // namespace
