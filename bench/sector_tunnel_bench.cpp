// One frame of the sector tunnel with the program's own angle and distance
// maps, without music: the blend and the pulse of the palette, the wave,
// the per-pixel shade lookup and the copy to the Screen. The wave and the
// lookup are also measured alone.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "parts/sector_tunnel.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// The pages, blocks and maps as the precalculation makes them, and the
// set-up, made once for all the runs.
void SetUpOnce()
{
    SetUpEffectOnce([] {
        SetTimerRate(45);
        PrepareSectorTunnel();
    });
}

void SectorTunnelFrameBench(benchmark::State& state)
{
    SetUpOnce();
    // The wave, the depth and the palettes move from frame to frame.
    TimeFrames(state, 0, 1, [] { SectorTunnelFrame(); });
}
BENCHMARK(SectorTunnelFrameBench);

void SectorWaveBench(benchmark::State& state)
{
    SetUpOnce();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        BuildSectorWave(SectorWaveA(frame), SectorWaveB(frame));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SectorWaveBench);

void DrawSectorsBench(benchmark::State& state)
{
    SetUpOnce();
    BuildSectorWave(11, 4);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        DrawSectors(*PageD, *PageC, *PageB, *TexPage, -5, static_cast<std::uint8_t>(frame));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawSectorsBench);

}  // namespace
