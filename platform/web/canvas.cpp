// The display in the page: the frame on a canvas that the page scales to
// the 4:3 shape, crisp. It stands where the window backend stands natively,
// so --video=sdl, the default, means the canvas here; the page is the
// terminal too, so --video=term means it as well.
#include <emscripten.h>

#include "platform/frame_pacer.h"
#include "platform/pause.h"
#include "platform/video_driver.h"
#include "platform/web/web_page.h"
#include "platform/web/web_yield.h"

namespace {

constexpr int PausedWaitMs = 50;

std::uint64_t FramesDrawn = 0;
bool PauseAsked = false;

bool OpenCanvas()
{
    web_show_canvas(1);
    // Every present waits for the page's next animation frame.
    SetDisplayTiming(true, static_cast<std::uint32_t>(web_refresh_hz()));
    return true;
}

void CloseCanvas()
{
    web_show_canvas(0);
}

void ShowFrame(const std::uint32_t* pixels)
{
    web_show_frame(pixels);
    ++FramesDrawn;
    YieldAfterPresent();
}

// Keys come in through the page's own handler while the program yields;
// F9 asks for a pause, which lasts until F9 again.
void PumpEvents()
{
    if (!PauseAsked) return;
    PauseShow(true);
    while (PauseAsked) web_wait_for_key(PausedWaitMs);
    PauseShow(false);
}

std::uint64_t CanvasFramesDrawn()
{
    return FramesDrawn;
}

}  // namespace

const VideoDriver SdlVideo{true, OpenCanvas, CloseCanvas, ShowFrame, PumpEvents, nullptr};
const VideoDriver TerminalVideo{true, OpenCanvas, CloseCanvas, ShowFrame, PumpEvents, CanvasFramesDrawn};

bool StartSdlVideo()
{
    return true;
}

void StopSdlVideo() {}

extern "C" EMSCRIPTEN_KEEPALIVE void WebPauseKey()
{
    PauseAsked = !PauseAsked;
}
