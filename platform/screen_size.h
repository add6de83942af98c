// The size of the 320 x 200 display, for what needs it without the display.
#pragma once

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenBytes = ScreenWidth * ScreenHeight;
