// The display in the page: the frame on a canvas that the page scales to
// the 4:3 shape, crisp. The page's outputs table gives it under the names of
// the window and the terminal, since the page is both: --video=sdl, the
// default, and --video=term mean the canvas here.
#include <emscripten.h>

#include "platform/frame_pacer.h"
#include "platform/output.h"
#include "platform/pause.h"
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

void ShowFrame(const PresentedFrame& frame)
{
    web_show_frame(frame.pixels);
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
    while (PauseAsked) {
        const PausedTurn turn = NextPausedTurn();
        if (turn == PausedTurn::Step) return;
        if (turn == PausedTurn::Leave) PauseAsked = false;
        if (PauseAsked) web_wait_for_key(PausedWaitMs);
    }
    PauseShow(false);
}

std::uint64_t CanvasFramesDrawn()
{
    return FramesDrawn;
}

}  // namespace

extern const Output CanvasOutput{
    .name = "sdl",
    .open = OpenCanvas,
    .show = ShowFrame,
    .pump = PumpEvents,
    .close = CloseCanvas,
};
// As the terminal, the canvas reports the frames it drew, as the terminal
// does.
extern const Output CanvasAsTerminalOutput{
    .name = "term",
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
