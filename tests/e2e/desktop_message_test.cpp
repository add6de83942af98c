// Started with no terminal, as from a desktop launcher, a failure's notes
// come up in a message box of the window system as well, and the program
// ends when it is closed.
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Status) would reach into it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "demo_process.h"
#include "run_demo.h"
#include "virtual_display.h"
#include "x_windows.h"

namespace {

// As a window manager's close button does it.
void AskToClose(Display* x, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    XSendEvent(x, window, False, NoEventMask, &event);
    XFlush(x);
}

TEST(DesktopMessage, NoSoundDeviceWithNoTerminalIsShownInAMessageBox)
{
    VirtualDisplay display;
    ASSERT_TRUE(display.Running()) << "Xvfb (scripts/install-deps --test installs it)";
    ScratchDirectory dir;
    // Standard output is the test's pipe, no terminal; ALSA knows no such device.
    DemoProcess demo({{"--video=none", "--card=1", "-D", dir.path()},
                      {"DISPLAY=" + display.Name(), "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=alsa",
                       "AUDIODEV=no-such-device", "ASAN_OPTIONS=detect_leaks=0"},
                      {}});
    Display* x = XOpenDisplay(display.Name().c_str());
    ASSERT_NE(x, nullptr);
    Window box = None;
    WaitFor([&] {
        box = FindWindow(x, DefaultRootWindow(x), [&](Window w) { return WindowName(x, w) == "demo"; });
        return box != None;
    });
    ASSERT_NE(box, None) << demo.Output();
    EXPECT_EQ(demo.Wait(0.5), -1) << "the program waits for the box to be closed";
    AskToClose(x, box);
    EXPECT_EQ(demo.Wait(20), 0) << demo.Output();
    XCloseDisplay(x);
    EXPECT_NE(demo.Output().find("Sound device does not respond"), std::string::npos) << demo.Output();
}

TEST(DesktopMessage, WithoutAWindowSystemTheEndIsNotHeldUp)
{
    ScratchDirectory dir;
    // No window system: the notes go to standard error only, and the end is not held up.
    const DemoRun run = RunDemo({"--video=none", "--card=1", "-D", dir.path()}, "",
                                {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=alsa", "AUDIODEV=no-such-device"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("No sound device could be opened"), std::string::npos) << run.err;
}

}  // namespace
