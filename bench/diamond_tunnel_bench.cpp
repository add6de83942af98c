// One frame of the diamond tunnel over the program's own Table8 ... Table11,
// without music: the flash, the wave, the per-pixel texel lookup with the
// bowl's shade, straight into the Screen. The wave and the lookup are also
// measured alone.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/engine_settings.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "parts/diamond_tunnel.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// The four tables as the precalculation makes them and the set-up, made
// once for all the runs.
void SetUpOnce()
{
    SetUpEffectOnce([] { SetUpDiamondTunnel(); });
}

void DiamondTunnelFrameBench(benchmark::State& state)
{
    SetUpOnce();
    // Past the first 256 ticks, so that every frame builds its wave;
    // the swing, the shape and the stream move from frame to frame.
    TimeFrames(state, 257, 1, [] { DiamondTunnelFrame(); });
}
BENCHMARK(DiamondTunnelFrameBench);

void DiamondWaveBench(benchmark::State& state)
{
    SetUpOnce();
    std::uint32_t t = 257;
    for (auto _ : state) {
        ++t;
        BuildDiamondWave(DiamondWaveAmplitude(t), DiamondWavePhase(t), DiamondSwing(t));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DiamondWaveBench);

void DrawDiamondsBench(benchmark::State& state)
{
    SetUpOnce();
    BuildDiamondWave(30, 100, 40);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        DrawDiamonds(Screen, *PageC, *PageB, *PageA, *TexPage, static_cast<std::uint8_t>(3 * frame),
                     static_cast<std::uint8_t>(frame));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawDiamondsBench);

}  // namespace
