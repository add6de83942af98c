#include "parts/frame_loop.h"

#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/run_end.h"
#include "platform/viewer_keys.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

namespace {

bool unseenFrames = false;

}  // namespace

void SetFramesUnseen(bool unseen)
{
    unseenFrames = unseen;
}

bool FramesUnseen()
{
    return unseenFrames;
}

bool MoveWaits()
{
    return !unseenFrames && PendingViewerMove().has_value();
}

bool PartShouldEnd(std::int16_t endPosition, EndRule rule)
{
    if (KeyHit() || RunEndRequested()) return true;
    // A move ends the effect on the screen, not the ones passing unseen
    // on the way to it.
    if (!unseenFrames && PendingViewerMove()) return true;
    if (!NoSound) {
        if (rule == EndRule::OrderPassed) {
            if (static_cast<int>(MusicOrder()) > endPosition) return true;
        } else if (MusicLoops(255) != 0) {
            return true;
        }
    }
    return NoSound;
}
