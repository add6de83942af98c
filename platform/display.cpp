// The 320 x 200 display: Screen, the 6-bit palette, the mode switches and
// the present that hands each frame to the window and moves the clock.
#include "platform/display.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/frame_pacer.h"
#include "platform/halt.h"
#include "platform/timer.h"
#include "platform/video_driver.h"

std::uint8_t Screen[ScreenBytes];

namespace {

struct DisplayState {
    std::uint8_t palette[256 * 3] = {};
    bool graphics = false;
    bool windowOpen = false;
    const VideoDriver* video = &NoVideo;
    PresentObserver observer = nullptr;
    void* observerContext = nullptr;
    std::vector<std::pair<PresentObserver, void*>> moreObservers;
    std::uint32_t pixels[ScreenBytes] = {};
};

DisplayState& Display()
{
    static DisplayState state;
    return state;
}

void CloseWindow()
{
    DisplayState& d = Display();
    if (!d.windowOpen) return;
    d.video->closeWindow();
    d.windowOpen = false;
}

}  // namespace

void SelectVideoDriver(const VideoDriver& driver)
{
    CloseWindow();
    Display().video = &driver;
}

bool WindowIsOpen()
{
    return Display().windowOpen;
}

void PumpWindowEvents()
{
    if (Display().windowOpen) Display().video->pumpEvents();
}

void ShutDownVideo()
{
    CloseWindow();
    StopSdlVideo();
}

void SetGraphicsMode()
{
    DisplayState& d = Display();
    std::memset(Screen, 0, sizeof Screen);
    d.graphics = true;
    if (d.windowOpen || !d.video->hasWindow) return;
    FlushConsole();
    if (!d.video->openWindow()) Halt(1);
    d.windowOpen = true;
}

void SetTextMode()
{
    CloseWindow();
    Display().graphics = false;
    ClearText();
}

bool InGraphicsMode()
{
    return Display().graphics;
}

void SetColour(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::uint8_t* entry = &Display().palette[index * 3];
    entry[0] = r;
    entry[1] = g;
    entry[2] = b;
}

Colour GetColour(std::uint8_t index)
{
    // Like the VGA's colour registers, which hold six bits a component.
    const std::uint8_t* entry = &Display().palette[index * 3];
    return {static_cast<std::uint8_t>(entry[0] & 63), static_cast<std::uint8_t>(entry[1] & 63),
            static_cast<std::uint8_t>(entry[2] & 63)};
}

std::uint8_t ExpandComponent(std::uint8_t component)
{
    const std::uint8_t c = component & 63;
    return static_cast<std::uint8_t>((c << 2) | (c >> 4));
}

void ConvertScreen(std::uint32_t* pixels)
{
    std::uint32_t colours[256];
    const std::uint8_t* palette = Display().palette;
    for (int i = 0; i < 256; ++i) {
        colours[i] = static_cast<std::uint32_t>(ExpandComponent(palette[i * 3])) << 16 |
            static_cast<std::uint32_t>(ExpandComponent(palette[i * 3 + 1])) << 8 | ExpandComponent(palette[i * 3 + 2]);
    }
    for (int i = 0; i < ScreenBytes; ++i) pixels[i] = colours[Screen[i]];
}

void Present()
{
    DisplayState& d = Display();
    if (d.windowOpen) {
        ConvertScreen(d.pixels);
        d.video->showFrame(d.pixels);
        d.video->pumpEvents();
    }
    if (d.observer != nullptr) d.observer(Screen, d.palette, d.observerContext);
    for (const auto& [observer, context] : d.moreObservers) observer(Screen, d.palette, context);
    AdvanceVirtualClock();
    PaceFrame(d.windowOpen);
}

void SetPresentObserver(PresentObserver observer, void* context)
{
    Display().observer = observer;
    Display().observerContext = context;
}

void AddPresentObserver(PresentObserver observer, void* context)
{
    Display().moreObservers.emplace_back(observer, context);
}

void RemovePresentObserver(PresentObserver observer, void* context)
{
    std::erase(Display().moreObservers, std::pair{observer, context});
}
