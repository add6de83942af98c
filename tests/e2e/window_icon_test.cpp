// The window carries the program's icon, the same pixels as the installed
// demo.png, as the window system reads it back (_NET_WM_ICON).
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) would reach into it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <vector>

#include "demo_process.h"
#include "driver/program_icon.h"
#include "run_demo.h"
#include "virtual_display.h"
#include "x_windows.h"

namespace {

// The window's _NET_WM_ICON: width, height, then the ARGB pixels; empty
// when it has none.
std::vector<unsigned long> IconOf(Display* x, Window window, Atom icon)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> found;
    if (XGetWindowProperty(x, window, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        data == nullptr) {
        return found;
    }
    if (format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        found.assign(values, values + count);
    }
    XFree(data);
    return found;
}

TEST(WindowIcon, TheWindowCarriesTheProgramsIcon)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb (scripts/install-deps --test installs it)";
    ScratchDirectory dir;
    DemoProcess demo({{"--audio=none", "--card=1", "--seed=1", "-D", dir.path()},
                      {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0"},
                      {}});
    Display* x = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(x, nullptr);
    const Atom iconAtom = XInternAtom(x, "_NET_WM_ICON", False);
    std::vector<unsigned long> icon;
    WaitFor([&] {
        FindWindow(x, DefaultRootWindow(x), [&](Window w) { return !(icon = IconOf(x, w, iconAtom)).empty(); });
        return !icon.empty();
    });
    XCloseDisplay(x);
    demo.Write("x");
    EXPECT_EQ(demo.Wait(20), 0) << demo.Output();

    ASSERT_GE(icon.size(), 2u) << "no window with an icon";
    ASSERT_EQ(icon[0], static_cast<unsigned long>(ProgramIconSide));
    ASSERT_EQ(icon[1], static_cast<unsigned long>(ProgramIconSide));
    ASSERT_EQ(icon.size(), 2u + ProgramIconSide * ProgramIconSide);
    int differing = 0;
    for (int i = 0; i < ProgramIconSide * ProgramIconSide; ++i) {
        // Opaque, and the drawn colours as they are.
        if ((icon[2 + i] & 0xFFFFFFFFul) != (0xFF000000ul | ProgramIconPixels[i])) ++differing;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
