// The frame loop that every effect runs: a frame, shown, then the end test.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "parts/part_stats.h"
#include "platform/display.h"
#include "platform/timer.h"

// What ends an effect besides a key and the lack of music: the music's
// order position passing the end position, or the song wrapping.
enum class EndRule { OrderPassed, SongWrapped };

// The end test after a frame: a key waits; the music is past the end
// (asked only while there is music); there is no music.
bool PartShouldEnd(std::int16_t endPosition, EndRule rule = EndRule::OrderPassed);

// Runs frame() until the end test says stop; at least one frame. Frame
// costs and seconds go to the report under the effect's name.
template <class Frame>
void RunFrames(std::string_view effect, std::int16_t endPosition, Frame&& frame,
               EndRule rule = EndRule::OrderPassed)
{
    using Clock = std::chrono::steady_clock;
    const double started = ClockSeconds();
    do {
        const Clock::time_point before = Clock::now();
        frame();
        RecordPartFrame(effect, std::chrono::duration<double>(Clock::now() - before).count());
        Present();
    } while (!PartShouldEnd(endPosition, rule));
    RecordPartSeconds(effect, ClockSeconds() - started);
}
