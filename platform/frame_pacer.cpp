// Deadline pacing: each frame may be shown one period after the previous
// deadline, never sooner; a loop that falls behind by more than a period
// starts again from now instead of catching up in a burst.
#include "platform/frame_pacer.h"

#include <chrono>
#include <thread>

#include "platform/timer.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::uint32_t UnknownRefreshHz = 60;
constexpr std::uint32_t DefaultFramesPerSecond = 70;
// Presents that wait for the vertical blank cannot come faster than the
// display refreshes: when a window of this many of them passes in less than
// four fifths of their refresh periods, they do not wait.
constexpr int MeasuredPresents = 16;

struct PacerState {
    bool vsync = false;
    std::uint32_t refreshHz = UnknownRefreshHz;
    std::uint32_t framesPerSecond = DefaultFramesPerSecond;
    int measured = 0;
    bool started = false;
    SteadyClock::time_point deadline{};
    SteadyClock::time_point measureStart{};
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
    if (p.measured == 0) p.measureStart = now;
    if (++p.measured > MeasuredPresents) {
        if (now - p.measureStart < Period(p.refreshHz) * MeasuredPresents * 4 / 5) p.vsync = false;
        p.measured = 0;
    }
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

void PaceFramesAt(std::uint32_t framesPerSecond)
{
    Pacer().framesPerSecond = framesPerSecond == 0 ? DefaultFramesPerSecond : framesPerSecond;
}

void ResetFramePacer()
{
    Pacer().started = false;
    Pacer().measured = 0;
}

void PaceFrame(bool windowShown, bool recording)
{
    // A recording on the virtual clock goes as fast as it is made; the
    // window shows what it can of it.
    if (recording && ClockIsVirtual()) return;
    PacerState& p = Pacer();
    const SteadyClock::time_point now = SteadyClock::now();
    if (windowShown) {
        if (!PresentsWaitForVsync(p, now)) WaitForDeadline(p, now, Period(p.refreshHz));
    } else if (!ClockIsVirtual()) {
        WaitForDeadline(p, now, Period(p.framesPerSecond));
    }
}
