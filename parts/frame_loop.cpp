#include "parts/frame_loop.h"

#include "platform/keyboard.h"
#include "platform/kit.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

bool PartShouldEnd(std::int16_t endPosition, EndRule rule)
{
    if (KeyHit()) return true;
    if (!NoSound) {
        if (rule == EndRule::OrderPassed) {
            if (static_cast<int>(MusicOrder()) > endPosition) return true;
        } else if (MusicLoops(255) != 0) {
            return true;
        }
    }
    return NoSound;
}
