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
#include "x_windows.h"

namespace {

// Sends a press and a release straight to the window, after giving it the keyboard focus.
void PressKey(Display* x, Window window, KeySym key)
{
    XSetInputFocus(x, window, RevertToParent, CurrentTime);
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = x;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(x);
        // Key events carry the server's keycode, not the symbol, so the symbol is looked up in
        // this display's mapping.
        event.xkey.keycode = XKeysymToKeycode(x, key);
        event.xkey.same_screen = True;
        XSendEvent(x, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    // The requests wait in Xlib's buffer until flushed; the caller goes on to watch the title.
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
    ASSERT_TRUE(WaitFor([&] {
        // The search starts again from the root at each attempt, as the window appears some time
        // after the program starts.
        window = FindWindow(x, DefaultRootWindow(x), [&](Window w) { return WindowName(x, w).starts_with("Kalvern"); });
        return window != None;
    }));
    // The title before the first F9 is the measure for the one after the second.
    const std::string shown = WindowName(x, window);
    PressKey(x, window, XK_F9);
    // The program changes the title in its own time, so it is asked for repeatedly, not read once.
    EXPECT_TRUE(WaitFor([&] { return WindowName(x, window).find("paused") != std::string::npos; }))
        << WindowName(x, window);
    PressKey(x, window, XK_F9);
    EXPECT_TRUE(WaitFor([&] { return WindowName(x, window) == shown; })) << WindowName(x, window);
    // Had the title said "paused" from the start, the first wait would have passed without the
    // key.
    EXPECT_EQ(shown.find("paused"), std::string::npos) << shown;
    // Escape ends the show, and the program is expected to leave with code 0.
    PressKey(x, window, XK_Escape);
    EXPECT_EQ(demo.Wait(20), 0) << demo.Output();
    XCloseDisplay(x);
}

}  // namespace
