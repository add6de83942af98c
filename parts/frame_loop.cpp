#include "parts/frame_loop.h"

#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/run_end.h"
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

bool PartShouldEnd(std::int16_t endPosition, EndRule rule)
{
    if (KeyHit() || RunEndRequested()) return true;
    if (!NoSound) {
        if (rule == EndRule::OrderPassed) {
            if (static_cast<int>(MusicOrder()) > endPosition) return true;
        } else if (MusicLoops(255) != 0) {
            return true;
        }
    }
    return NoSound;
}
