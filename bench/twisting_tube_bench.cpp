// One frame of the twisting tube over the program's own noise texture and
// font, without music: the palette, the sway, the tumble, 480 projections,
// up to 896 textured and 384 fog triangles, the name and the composite.
// Each pass, the two drawn together as the frame draws them, and the
// composite are also measured on their own, and the projections.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/engine_settings.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "parts/twisting_tube.h"
#include "parts/voxel_landscape.h"
#include "platform/display.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// Table7 as the precalculation makes it and the set-up, which makes the
// glyph mask in PageB from the font file in TempDir, made once for all the
// runs.
void SetUpOnce()
{
    SetUpEffectOnce([] { SetUpTwistingTube(); });
}

void TwistingTubeFrameBench(benchmark::State& state)
{
    SetUpOnce();
    // The rings slide, sway and roll from frame to frame.
    TimeFrames(state, 0, 13, [] { TwistingTubeFrame(); });
}
BENCHMARK(TwistingTubeFrameBench);

// The 480 projections of a frame, with AVX2 (argument 1) and without.
void TubeProjectionBench(benchmark::State& state)
{
    SetUpOnce();
    SetTicks(1234);
    TwistingTubeFrame();
    AllowAvx2(state.range(0) != 0);
    for (auto _ : state) {
        ProjectTwistingTube(TwistSlide(1234));
        benchmark::ClobberMemory();
    }
    AllowAvx2(true);
}
BENCHMARK(TubeProjectionBench)->Arg(1)->Arg(0);

void TubeTexturedPassBench(benchmark::State& state)
{
    SetUpOnce();
    SetTicks(1234);
    TwistingTubeFrame();
    for (auto _ : state) {
        DrawTubeTextured(TwistPoints, TwistSegments, *TexPage, *PageD);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TubeTexturedPassBench);

void TubeFogPassBench(benchmark::State& state)
{
    SetUpOnce();
    SetTicks(1234);
    TwistingTubeFrame();
    for (auto _ : state) {
        DrawTubeFog(TwistPoints, TwistSegments, *TexPage, *PageC);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TubeFogPassBench);

// The two passes as the frame draws them: the fog's quads with their
// textured twins.
void TubeTexturedAndFogPassBench(benchmark::State& state)
{
    SetUpOnce();
    SetTicks(1234);
    TwistingTubeFrame();
    for (auto _ : state) {
        DrawTubeTexturedAndFog(TwistPoints, TwistSegments, *TexPage, *PageD, *PageC);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TubeTexturedAndFogPassBench);

void TubeCompositeBench(benchmark::State& state)
{
    SetUpOnce();
    SetTicks(1234);
    TwistingTubeFrame();
    for (auto _ : state) {
        CompositeTube(*PageD, *PageC, Screen);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TubeCompositeBench);

}  // namespace
