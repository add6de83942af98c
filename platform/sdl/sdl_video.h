// SDL's video beyond the window's entry in the outputs table: its start and
// stop, and the hooks the window's own tests use. Only platform/sdl/ and
// those tests include it.
#pragma once

// Only this backend's build target and its tests define the macro.
#ifndef DEMO_PLATFORM_SDL
#error "platform/sdl/ is the window's own: other code includes platform/output.h or platform/backend_libraries.h"
#endif

#include <cstdint>
#include <vector>

#include "platform/output.h"

// --video=sdl: the window.
extern const Output WindowOutput;

// False when there is no real display (SDL's offscreen and dummy drivers
// count as none, unless allowed below).
bool StartSdlVideo();
void StopSdlVideo();
// The window's own tests run on SDL's offscreen or dummy driver.
void AllowHeadlessSdlVideo(bool allow);
// For tests: the window's size when it opens, and a new size for it while
// it is open, as a user's resize gives.
void SetInitialWindowSize(int width, int height);
void ResizeWindowForTest(int width, int height);
// The window's first size for a desktop whose usable area is usableWidth x
// usableHeight.
void FirstWindowSize(int usableWidth, int usableHeight, int& width, int& height);
// For tests: the picture the next present would show, read back from the
// renderer.
bool ReadWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height);
// For tests: events queued as the window system would send them.
enum class WindowTestEvent {
    AltEnter,
    F11,
    F9,
    F12,
    Enter,
    Escape,
    Close,
    Right,
    Left,
    PageDown,
    PageUp,
    Home,
    Period
};
void SendWindowTestEvent(WindowTestEvent event);
void SendWindowTestText(const char* utf8);
// For tests: the frames presented to the window since the program began.
std::uint64_t WindowPresents();
