// Deadline pacing: each frame may be shown one period after the previous
// deadline, never sooner; a loop that falls behind by more than a period
// starts again from now instead of catching up in a burst.
#include "platform/frame_pacer.h"

#include <chrono>
#include <thread>

#include "platform/options.h"
#include "platform/timer.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::uint32_t UnknownRefreshHz = 60;
// A present that claims to wait for the vertical blank and comes back in
// less than half a refresh this many times in a row does not wait.
constexpr int ShortPresentsForNoVsync = 8;

struct PacerState {
    bool vsync = false;
    std::uint32_t refreshHz = UnknownRefreshHz;
    int shortPresents = 0;
    bool started = false;
    SteadyClock::time_point deadline{};
    SteadyClock::time_point lastPresent{};
};

PacerState& Pacer()
{
    static PacerState state;
    return state;
}

SteadyClock::duration Period(std::uint32_t perSecond)
{
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / perSecond));
}

// True while the presents themselves keep to the display's refresh.
bool PresentsWaitForVsync(PacerState& p, SteadyClock::time_point now)
{
    if (!p.vsync) return false;
    if (p.started) {
        p.shortPresents = now - p.lastPresent < Period(p.refreshHz) / 2 ? p.shortPresents + 1 : 0;
        if (p.shortPresents >= ShortPresentsForNoVsync) p.vsync = false;
    }
    p.lastPresent = now;
    p.started = true;
    return p.vsync;
}

void WaitForDeadline(PacerState& p, SteadyClock::time_point now, SteadyClock::duration period)
{
    if (!p.started || now > p.deadline + period) {
        p.deadline = now;
    } else if (now < p.deadline) {
        std::this_thread::sleep_until(p.deadline);
    }
    p.deadline += period;
    p.started = true;
}

}  // namespace

void SetDisplayTiming(bool vsync, std::uint32_t refreshHz)
{
    PacerState& p = Pacer();
    p.vsync = vsync;
    p.refreshHz = refreshHz == 0 ? UnknownRefreshHz : refreshHz;
    ResetFramePacer();
}

void ResetFramePacer()
{
    Pacer().started = false;
    Pacer().shortPresents = 0;
}

void PaceFrame(bool windowShown)
{
    PacerState& p = Pacer();
    const SteadyClock::time_point now = SteadyClock::now();
    if (windowShown) {
        if (!PresentsWaitForVsync(p, now)) WaitForDeadline(p, now, Period(p.refreshHz));
    } else if (!ClockIsVirtual()) {
        WaitForDeadline(p, now, Period(Options().framesPerSecond == 0 ? 70 : Options().framesPerSecond));
    }
}
