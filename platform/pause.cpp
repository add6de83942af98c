#include "platform/pause.h"

#include "platform/kit.h"
#include "platform/timer.h"
#include "platform/viewer_keys.h"

namespace {

bool paused = false;

}  // namespace

void PauseShow(bool pause)
{
    if (pause == paused) return;
    paused = pause;
    // The clock stops first and starts last, so the held song does not move.
    if (pause) {
        PauseClock(true);
        KitHoldOutput(true);
    } else {
        KitHoldOutput(false);
        PauseClock(false);
    }
}

bool ShowPaused()
{
    return paused;
}

PausedTurn NextPausedTurn()
{
    if (PendingViewerMove()) return PausedTurn::Leave;
    if (!TakeViewerStep()) return PausedTurn::Wait;
    // The held song follows the clock, so it moves on with the frame.
    StepPausedClock();
    return PausedTurn::Step;
}
