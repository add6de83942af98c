/*
 * Fits a 4:3 box by keeping the tighter side and rounding the other to nearest: 1920 x 1080 gives
 * 1440 x 1080 at x 240.
 */
#include "platform/picture_shape.h"

PictureBox LargestFourThreeBox(int width, int height)
{
    PictureBox box{0, 0, width, height};
    if (static_cast<long long>(width) * 3 > static_cast<long long>(height) * 4) {
        box.width = static_cast<int>((static_cast<long long>(height) * 4 + 1) / 3);
    } else {
        box.height = static_cast<int>((static_cast<long long>(width) * 3 + 2) / 4);
    }
    box.x = (width - box.width) / 2;
    box.y = (height - box.height) / 2;
    return box;
}
