/*
 * Holds one borrowed icon picture in two file-wide variables; until it is set, a reader gets
 * nullptr and side 0.
 */
#include "platform/window_icon.h"

namespace {

const std::uint32_t* iconPixels = nullptr;
int iconSide = 0;

}  // namespace

void SetWindowIcon(const std::uint32_t* pixels, int side)
{
    iconPixels = pixels;
    iconSide = side;
}

const std::uint32_t* WindowIcon(int& side)
{
    side = iconSide;
    return iconPixels;
}
