// Windows on the test's own X server, found and read as the window system
// holds them. Include it after gtest: Xlib's macros (None, Bool, Status)
// would reach into gtest's headers.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>

// The first window at or below window for which match holds; None if none.
Window FindWindow(Display* x, Window window, const std::function<bool(Window)>& match);
// The window's name, in whatever encoding it was set (SDL sets UTF-8).
std::string WindowName(Display* x, Window window);
// Asks done() every 50 ms for up to seconds; whether it came true.
bool WaitFor(const std::function<bool()>& done, double seconds = 20);
