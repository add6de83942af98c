#include "platform/pause.h"

#include "platform/kit.h"
#include "platform/timer.h"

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
