// Ticks as a function of the clock, not a counter run by a thread: a rate
// change or a new value only re-bases, so the count never drifts.
#include "platform/timer.h"

#include <chrono>
#include <thread>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct TimerState {
    bool virtualClock = false;
    // The clock counts units: nanoseconds for the wall clock; for the
    // virtual one, 1 / (1000 x FPS) s, so that a frame is 1000 units and
    // a millisecond of sleep FPS units, both whole.
    std::uint64_t unitsPerSecond = 1'000'000'000;
    std::uint64_t virtualUnits = 0;
    std::uint32_t framesPerSecond = 70;
    SteadyClock::time_point start = SteadyClock::now();
    bool paused = false;
    SteadyClock::time_point pausedAt = start;
    std::uint32_t rate = 1;
    std::uint32_t base = 0;
    std::uint64_t baseUnits = 0;
};

TimerState& Timer()
{
    static TimerState state;
    return state;
}

std::uint64_t ClockUnits()
{
    const TimerState& t = Timer();
    if (t.virtualClock) return t.virtualUnits;
    const SteadyClock::time_point now = t.paused ? t.pausedAt : SteadyClock::now();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - t.start).count());
}

void Rebase(std::uint32_t value)
{
    Timer().base = value;
    Timer().baseUnits = ClockUnits();
}

void RestartClock(bool virtualClock, std::uint32_t framesPerSecond)
{
    TimerState& t = Timer();
    t.virtualClock = virtualClock;
    t.framesPerSecond = framesPerSecond == 0 ? 1 : framesPerSecond;
    t.unitsPerSecond = virtualClock ? 1000ull * t.framesPerSecond : 1'000'000'000ull;
    t.virtualUnits = 0;
    t.start = SteadyClock::now();
    t.paused = false;
    Rebase(0);
}

}  // namespace

void UseRealClock()
{
    RestartClock(false, 70);
}

void UseVirtualClock(std::uint32_t framesPerSecond)
{
    RestartClock(true, framesPerSecond);
}

void SetTimerRate(std::uint32_t n)
{
    const std::uint32_t now = Ticks();
    const std::uint32_t rate = n & 0xFF;
    Timer().rate = rate == 0 ? 1 : rate;
    Rebase(now);
}

TimerPlace CurrentTimerPlace()
{
    const TimerState& t = Timer();
    return {t.rate, t.base, ClockUnits() - t.baseUnits};
}

void ReturnToTimerPlace(const TimerPlace& place)
{
    TimerState& t = Timer();
    t.rate = place.rate;
    t.base = place.base;
    t.baseUnits = ClockUnits() - place.unitsSinceBase;
}

std::uint32_t Ticks()
{
    const TimerState& t = Timer();
    const std::uint64_t units = ClockUnits() - t.baseUnits;
    // Below 2^43 units (2.4 hours of nanoseconds) the product with the input
    // clock, below 2^21, fits 64 bits, which the page's wasm divides in one
    // operation and not by a call; the breathing tube reads Ticks for every
    // point it projects.
    if (units < (std::uint64_t{1} << 43)) {
        return t.base + static_cast<std::uint32_t>(units * 1193182u / (t.unitsPerSecond * 257u * t.rate));
    }
    // 128 bits: nanoseconds times the timer's input clock pass 2^64 after
    // four hours.
    const unsigned __int128 elapsed = units;
    const unsigned __int128 ticks =
        elapsed * 1193182u / (static_cast<unsigned __int128>(t.unitsPerSecond) * 257u * t.rate);
    return t.base + static_cast<std::uint32_t>(ticks);
}

void SetTicks(std::uint32_t value)
{
    Rebase(value);
}

double ClockSeconds()
{
    return static_cast<double>(ClockUnits()) / static_cast<double>(Timer().unitsPerSecond);
}

bool ClockIsVirtual()
{
    return Timer().virtualClock;
}

void PauseClock(bool paused)
{
    TimerState& t = Timer();
    if (paused == t.paused) return;
    if (paused) {
        t.pausedAt = SteadyClock::now();
    } else {
        t.start += SteadyClock::now() - t.pausedAt;
    }
    t.paused = paused;
}

void StepPausedClock()
{
    TimerState& t = Timer();
    if (!t.paused || t.virtualClock) return;
    t.pausedAt += std::chrono::nanoseconds(1'000'000'000 / t.framesPerSecond);
}

void AdvanceVirtualClock()
{
    if (Timer().virtualClock) Timer().virtualUnits += 1000;
}

void SleepMilliseconds(std::uint32_t ms)
{
    TimerState& t = Timer();
    if (t.virtualClock) {
        t.virtualUnits += static_cast<std::uint64_t>(ms) * t.framesPerSecond;
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}
