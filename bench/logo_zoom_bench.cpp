// One frame of the logo zoom with the program's own font and maps, without
// music (so on the beat, where the magnified logo covers the whole frame).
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

}  // namespace
