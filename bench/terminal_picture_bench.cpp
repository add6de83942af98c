// One frame into the terminal's bytes through libchafa, as the terminal
// video's thread does it, at 80 x 25 and 200 x 60 cells: the symbol modes
// with true colour (quadrants, sextants) and 256 colours, and a sixel
// image. The frames are the sector tunnel's, a few apart, so that every
// conversion sees a new picture. libchafa spreads a frame over threads of
// its own: the time is the wall clock's, the CPU time that of them all;
// "frames/s" is the frames one core converts a second, "core % at 60/s" the
// share of a core that 60 frames a second take.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "parts/sector_tunnel.h"
#include "platform/display.h"
#include "platform/term/terminal_picture.h"
#include "platform/timer.h"

namespace {

constexpr int FrameCount = 8;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

const std::vector<std::vector<std::uint32_t>>& Frames()
{
    static std::vector<std::vector<std::uint32_t>> frames;
    if (!frames.empty()) return frames;
    SetUpEffectOnce([] {
        SetTimerRate(45);
        PrepareSectorTunnel();
    });
    for (int i = 0; i < FrameCount; ++i) {
        SetTicks(static_cast<std::uint32_t>(40 * i));
        SectorTunnelFrame();
        frames.emplace_back(ScreenBytes);
        ConvertScreen(frames.back().data());
    }
    return frames;
}

const TerminalMode Modes[] = {
    {TerminalPixels::Symbols, TerminalColours::TrueColour, TerminalSymbols::Quadrants},
    {TerminalPixels::Symbols, TerminalColours::TrueColour, TerminalSymbols::Sextants},
    {TerminalPixels::Symbols, TerminalColours::Indexed256, TerminalSymbols::Quadrants},
    {TerminalPixels::Sixel, TerminalColours::TrueColour, TerminalSymbols::Quadrants},
};
const char* const ModeNames[] = {"truecolor quadrants", "truecolor sextants", "256 colours quadrants", "sixel"};

void TerminalPictureBench(benchmark::State& state)
{
    const auto& frames = Frames();
    const TerminalMode& mode = Modes[state.range(2)];
    TerminalPicture picture(mode, {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0});
    state.SetLabel(ModeNames[state.range(2)]);
    std::string out;
    std::size_t bytes = 0;
    int shown = 0;
    const double cpuBefore = CpuSeconds();
    for (auto _ : state) {
        out.clear();
        picture.Draw(frames[shown++ % FrameCount].data(), out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    const double cpuPerFrame = (CpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
    state.counters["frames/s"] = 1 / cpuPerFrame;
    state.counters["core % at 60/s"] = 100 * 60 * cpuPerFrame;
}
BENCHMARK(TerminalPictureBench)
    ->ArgsProduct({{80}, {25}, {0, 1, 2, 3}})
    ->ArgsProduct({{200}, {60}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
