// The PC timer: Ticks advance 1193182 / (257 x n) times a second.
#pragma once

#include <cstdint>

constexpr double TimerInputHz = 1193182.0;

// Only the low byte of n counts; 0 is taken as 1.
void SetTimerRate(std::uint32_t n);
std::uint32_t Ticks();
void SetTicks(std::uint32_t value);

// Where Ticks stand against the clock: taken at the show's start and given
// back on a move to an earlier effect, Ticks go on from there as they went
// then, whatever time has passed since.
struct TimerPlace {
    std::uint32_t rate;
    std::uint32_t base;
    std::uint64_t unitsSinceBase;
};
TimerPlace CurrentTimerPlace();
void ReturnToTimerPlace(const TimerPlace& place);

// The clock that Ticks and the music follow: the wall clock (the default),
// or a clock that moves 1 / framesPerSecond s with every shown frame. Either
// starts at 0 s, with Ticks at 0.
void UseRealClock();
void UseVirtualClock(std::uint32_t framesPerSecond);

// Seconds since the clock started: wall time, or shown frames / FPS.
double ClockSeconds();
bool ClockIsVirtual();
// While paused the clock stands still: the wall clock's time paused is
// left out of its seconds.
void PauseClock(bool paused);
// While paused, one frame's time passes: 1/70 s on the wall clock, as the
// VGA's frames; the virtual clock moves on with the frame's present.
void StepPausedClock();
// The virtual clock moves on one frame; Present calls it.
void AdvanceVirtualClock();
// Real clock: sleeps; virtual clock: moves on by the same time at once.
void SleepMilliseconds(std::uint32_t ms);
