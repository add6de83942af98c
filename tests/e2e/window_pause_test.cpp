// F9 in the window: the window's title says that the show is paused, and
// stops saying so when it goes on.
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) would reach into it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "demo_process.h"
#include "run_demo.h"
#include "virtual_display.h"

namespace {

std::string NameOf(Display* x, Window window)
{
    XTextProperty name{};
    if (XGetWMName(x, window, &name) == 0 || name.value == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(name.value));
    XFree(name.value);
    return text;
}

// The first window below root whose name starts with prefix; None if none.
Window FindByName(Display* x, Window window, const std::string& prefix)
{
    if (NameOf(x, window).starts_with(prefix)) return window;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    Window match = None;
    if (XQueryTree(x, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && match == None; ++i) match = FindByName(x, children[i], prefix);
        if (children != nullptr) XFree(children);
    }
    return match;
}

bool WaitFor(const std::function<bool()>& done)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void PressKey(Display* x, Window window, KeySym key)
{
    XSetInputFocus(x, window, RevertToParent, CurrentTime);
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = x;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(x);
        event.xkey.keycode = XKeysymToKeycode(x, key);
        event.xkey.same_screen = True;
        XSendEvent(x, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(x);
}

TEST(WindowPause, TheTitleSaysPausedWhileF9HoldsTheShow)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb (scripts/install-deps --test installs it)";
    ScratchDirectory dir;
    DemoProcess demo({{"--audio=none", "--card=1", "--seed=1", "-D", dir.path()},
                      {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"},
                      {}});
    Display* x = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(x, nullptr);
    Window window = None;
    ASSERT_TRUE(WaitFor([&] { return (window = FindByName(x, DefaultRootWindow(x), "Kalvern")) != None; }));
    const std::string shown = NameOf(x, window);
    PressKey(x, window, XK_F9);
    EXPECT_TRUE(WaitFor([&] { return NameOf(x, window).find("paused") != std::string::npos; })) << NameOf(x, window);
    PressKey(x, window, XK_F9);
    EXPECT_TRUE(WaitFor([&] { return NameOf(x, window) == shown; })) << NameOf(x, window);
    EXPECT_EQ(shown.find("paused"), std::string::npos) << shown;
    PressKey(x, window, XK_Escape);
    EXPECT_EQ(demo.Wait(20), 0) << demo.Output();
    XCloseDisplay(x);
}

}  // namespace
