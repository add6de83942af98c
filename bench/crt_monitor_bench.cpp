// One frame through the CRT monitor, at the outputs it is drawn for: the
// largest it is meant to keep up with (1440 x 1080), a wide window's
// 1920 x 1080 and smaller ones; curved and flat, through each of its
// kernels. The frames are the sector tunnel's, a few apart, so that every
// frame is new (the tables for the size are made before the timing).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "parts/sector_tunnel.h"
#include "platform/crt_monitor.h"
#include "platform/display.h"
#include "platform/timer.h"

namespace {

constexpr int FrameCount = 8;

struct Frame {
    std::vector<std::uint8_t> screen, palette;
};

const std::vector<Frame>& Frames()
{
    static std::vector<Frame> frames;
    if (!frames.empty()) return frames;
    SetUpEffectOnce([] {
        SetTimerRate(45);
        PrepareSectorTunnel();
    });
    for (int i = 0; i < FrameCount; ++i) {
        SetTicks(static_cast<std::uint32_t>(40 * i));
        SectorTunnelFrame();
        Frame frame{std::vector<std::uint8_t>(Screen, Screen + ScreenBytes), std::vector<std::uint8_t>(768)};
        for (int c = 0; c < 256; ++c) {
            const Colour colour = GetColour(static_cast<std::uint8_t>(c));
            frame.palette[c * 3] = colour.r;
            frame.palette[c * 3 + 1] = colour.g;
            frame.palette[c * 3 + 2] = colour.b;
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

constexpr std::array<const char*, 3> KernelNames = {"plain", "sse2", "avx2"};

void CrtMonitorBench(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool curved = state.range(2) != 0;
    const auto kernel = static_cast<CrtKernel>(state.range(3));
    if (!CrtKernelAvailable(kernel)) {
        state.SkipWithError("kernel not available here");
        return;
    }
    state.SetLabel(std::string(curved ? "crt " : "crt:flat ") + KernelNames[state.range(3)]);
    const auto& frames = Frames();
    CrtMonitor monitor(curved ? Look::Crt : Look::CrtFlat, kernel);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    monitor.Draw(frames[0].screen.data(), frames[0].palette.data(), out.data(), width, height);
    int shown = 0;
    for (auto _ : state) {
        const Frame& frame = frames[shown++ % FrameCount];
        monitor.Draw(frame.screen.data(), frame.palette.data(), out.data(), width, height);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (auto [width, height] : {std::pair{1440, 1080}, {1920, 1080}, {1280, 960}, {640, 480}}) {
        for (int curved : {1, 0}) {
            for (int kernel : {0, 1, 2}) b->Args({width, height, curved, kernel});
        }
    }
}
BENCHMARK(CrtMonitorBench)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace
