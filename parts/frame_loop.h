// The frame loop that every effect runs: a frame, shown, then the end test.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "parts/part_stats.h"
#include "platform/display.h"
#include "platform/run_end.h"
#include "platform/timer.h"

// What ends an effect besides a key and the lack of music: the music's
// order position passing the end position, or the song wrapping.
enum class EndRule { OrderPassed, SongWrapped };

// The end test after a frame: a key waits, the run is to end or (while
// frames are seen) a viewer's move to another effect waits; the music is
// past the end (asked only while there is music); there is no music.
bool PartShouldEnd(std::int16_t endPosition, EndRule rule = EndRule::OrderPassed);

// While set, effects run unseen: each frame is made, so that whatever an
// effect leaves for the next ones is there, but not shown or reported, and
// the virtual clock moves on as if it had been shown.
void SetFramesUnseen(bool unseen);
bool FramesUnseen();
// A viewer's move waits and frames are seen: the effects' runs still to
// come before it is made show nothing.
bool MoveWaits();

// Runs frame() until the end test says stop; at least one frame, none
// once the run is to end or a move waits. Frame costs and seconds go to the report under
// the effect's name.
template <class Frame>
void RunFrames(std::string_view effect, std::int16_t endPosition, Frame&& frame, EndRule rule = EndRule::OrderPassed)
{
    if (RunEndRequested() || MoveWaits()) return;
    if (FramesUnseen()) {
        do {
            frame();
            AdvanceVirtualClock();
        } while (!PartShouldEnd(endPosition, rule));
        return;
    }
    using Clock = std::chrono::steady_clock;
    PartStatsRun stats(effect);
    do {
        const Clock::time_point before = Clock::now();
        frame();
        stats.FrameMade(std::chrono::duration<double>(Clock::now() - before).count());
        Present();
    } while (!PartShouldEnd(endPosition, rule));
}
