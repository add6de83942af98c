// The display in the page: the frame on a canvas that the page scales to
// the 4:3 shape, crisp. The page's outputs table gives it under the names of
// the window and the terminal, since the page is both: --video=sdl, the
// default, and --video=term mean the canvas here. With a CRT look the
// monitor draws the frame at the canvas's size on the display, which the
// page shows as it is.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/crt_monitor.h"
#include "platform/frame_pacer.h"
#include "platform/output.h"
#include "platform/pause.h"
#include "platform/settings.h"
#include "platform/web/web_page.h"
#include "platform/web/web_yield.h"

namespace {

constexpr int PausedWaitMs = 50;

std::uint64_t FramesDrawn = 0;
bool PauseAsked = false;
std::unique_ptr<CrtMonitor> Monitor;
std::vector<std::uint32_t> MonitorPicture;

void StartCanvas(const RunSettings& settings)
{
    if (settings.look == Look::Sharp) {
        Monitor.reset();
    } else {
        Monitor = std::make_unique<CrtMonitor>(settings.look);
    }
}

// The monitor's picture as the canvas's bytes: R, G, B and an opaque A in
// memory, words of 0xAABBGGRR.
void ShowCrtFrame(const PresentedFrame& frame)
{
    const CrtSize size = CrtDrawSize(std::max(web_display_width(), 1), std::max(web_display_height(), 1));
    MonitorPicture.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    Monitor->DrawColours(frame.screen, frame.colours, MonitorPicture.data(), size.width, size.height);
    for (std::uint32_t& p : MonitorPicture) p = 0xFF000000u | (p & 0xFF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    web_show_picture(MonitorPicture.data(), size.width, size.height);
}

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

void ShowFrame(const PresentedFrame& frame)
{
    if (Monitor != nullptr) {
        ShowCrtFrame(frame);
    } else {
        web_show_frame(frame.pixels);
    }
    ++FramesDrawn;
    YieldAfterPresent();
}

// Keys come in through the page's own handler while the program yields;
// F9 asks for a pause, which lasts until F9 again or a move to another
// effect. "." lets one frame through, after whose show the pause goes on.
void PumpEvents()
{
    if (!PauseAsked) return;
    PauseShow(true);
    web_show_paused(1);
    while (PauseAsked) {
        // A step shows one frame and comes back here, still paused.
        const PausedTurn turn = NextPausedTurn();
        if (turn == PausedTurn::Step) return;
        if (turn == PausedTurn::Leave) PauseAsked = false;
        if (PauseAsked) web_wait_for_key(PausedWaitMs);
    }
    web_show_paused(0);
    PauseShow(false);
}

std::uint64_t CanvasFramesDrawn()
{
    return FramesDrawn;
}

}  // namespace

extern const Output CanvasOutput{
    .name = "sdl",
    .start = StartCanvas,
    .open = OpenCanvas,
    .show = ShowFrame,
    .pump = PumpEvents,
    .close = CloseCanvas,
};
// As the terminal, the canvas reports the frames it drew, as the terminal
// does.
extern const Output CanvasAsTerminalOutput{
    .name = "term",
    .start = StartCanvas,
    .open = OpenCanvas,
    .show = ShowFrame,
    .pump = PumpEvents,
    .close = CloseCanvas,
    .framesDrawn = CanvasFramesDrawn,
};

extern "C" EMSCRIPTEN_KEEPALIVE void WebPauseKey()
{
    PauseAsked = !PauseAsked;
}
