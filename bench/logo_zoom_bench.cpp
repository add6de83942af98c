// One frame of the logo zoom with the program's own font and maps, without
// music (so on the beat, where the magnified logo covers the whole frame);
// the zoom at the beat's step and at both ends of the steps off the beat,
// and the rings, each alone.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "parts/logo_zoom.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// The pages, blocks, maps and the font in PageD as the precalculation
// leaves them, and the preparation, made once for all the runs of the
// benchmark.
void SetUpOnce()
{
    SetUpEffectOnce([] { PrepareLogoZoom(); });
}

void LogoZoomFrameBench(benchmark::State& state)
{
    SetUpOnce();
    SetTimerRate(40);
    // Past the white fade, the wave and the rings turn from frame to frame.
    TimeFrames(state, 64, 1, [] { LogoZoomFrame(); });
}
BENCHMARK(LogoZoomFrameBench);

void ZoomLogoBench(benchmark::State& state)
{
    SetUpOnce();
    const auto step = static_cast<std::uint16_t>(state.range(0));
    for (auto _ : state) {
        ZoomLogo(*PageC, *PageD, step);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ZoomLogoBench)->Arg(37)->Arg(65)->Arg(135);

void DrawLogoRingsBench(benchmark::State& state)
{
    SetUpOnce();
    BuildLogoRingWave(7, 3);
    std::uint8_t frame = 0;
    for (auto _ : state) {
        ++frame;
        FillPage(*PageD, 0);
        DrawLogoRings(*PageD, *PageA, *PageB, *TexPage, 3, static_cast<std::uint8_t>(0u - frame),
                      static_cast<std::uint8_t>(3 * frame));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DrawLogoRingsBench);

}  // namespace
