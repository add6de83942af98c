// The window behind the display: one implementation per backend, chosen
// once at start-up. Only platform/*.cpp and the platform tests use it.
#pragma once

#include <cstdint>
#include <vector>

struct VideoDriver {
    // False for the backend without a window: then nothing below is called.
    bool hasWindow;
    // Opens the window; false (after saying why on the console) when it cannot.
    bool (*openWindow)();
    void (*closeWindow)();
    // Shows one 320 x 200 frame of 0x00RRGGBB pixels.
    void (*showFrame)(const std::uint32_t* pixels);
    // Moves the window's key presses and close button into the key queue.
    void (*pumpEvents)();
    // Frames drawn whole since the start, for a driver that may skip some;
    // nullptr for one that draws every frame it is shown.
    std::uint64_t (*framesDrawn)();
};

extern const VideoDriver NoVideo;
extern const VideoDriver SdlVideo;
extern const VideoDriver TerminalVideo;

void SelectVideoDriver(const VideoDriver& driver);
bool WindowIsOpen();
// Closes the window and shuts SDL's video down, if it was started.
void ShutDownVideo();
void PumpWindowEvents();

// The SDL backend's video start: false when there is no real display
// (SDL's offscreen and dummy drivers count as none, unless allowed below).
bool StartSdlVideo();
void StopSdlVideo();
// The backend's own tests run on SDL's offscreen or dummy driver.
void AllowHeadlessSdlVideo(bool allow);
// For tests: the window's size when it opens, and the picture the next
// present would show, read back from the renderer.
void SetInitialWindowSize(int width, int height);
// The window's first size for a desktop whose usable area is usableWidth x
// usableHeight.
void FirstWindowSize(int usableWidth, int usableHeight, int& width, int& height);
bool ReadWindowPixels(std::vector<std::uint32_t>& pixels, int& width, int& height);
// For tests: events queued as the window system would send them.
enum class WindowTestEvent { AltEnter, F11, F9, F12, Enter, Escape, Close };
void SendWindowTestEvent(WindowTestEvent event);
void SendWindowTestText(const char* utf8);
