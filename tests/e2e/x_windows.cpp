/*
 * Walks a window tree depth first, reads window names and polls for a condition; tests put a
 * FindWindow search inside WaitFor to catch a window that is still to appear.
 */
#include "x_windows.h"

#include <X11/Xutil.h>

#include <chrono>
#include <thread>

Window FindWindow(Display* x, Window window, const std::function<bool(Window)>& match)
{
    if (match(window)) return window;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(x, window, &root, &parent, &children, &count) != 0) {
        // The first match ends the loop, and the list is freed below either way.
        for (unsigned int i = 0; i < count && found == None; ++i) found = FindWindow(x, children[i], match);
        if (children != nullptr) XFree(children);
    }
    return found;
}

std::string WindowName(Display* x, Window window)
{
    XTextProperty name{};
    if (XGetWMName(x, window, &name) == 0 || name.value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(name.value));
    XFree(name.value);
    return text;
}

bool WaitFor(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is asked before the time, so it gets one try even with zero seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
