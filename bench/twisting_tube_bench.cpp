// One frame of the twisting tube over the program's own noise texture and
// font, without music: the palette, the sway, the tumble, 480 projections,
// up to 896 textured and 384 fog triangles, the name and the composite.
// The two passes and the composite are also measured alone.
#include <benchmark/benchmark.h>

#include "driver/builtin_data.h"
#include "driver/precalc_tables.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "gfx/pcx.h"
#include "parts/twisting_tube.h"
#include "parts/voxel_landscape.h"
#include "platform/display.h"
#include "platform/options.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// Table7 as the precalculation makes it and the glyph mask in PageB, made
// once for all the runs.
void SetUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    char program[] = "demo", video[] = "--video=none", audio[] = "--audio=none", clock[] = "--clock=virtual";
    char* argv[] = {program, video, audio, clock, nullptr};
    StartPlatform(ParsePlatformOptions(4, argv));
    InitEngine();
    Randomize(1);
    BuildRowOffsets(RowOffset, 320);
    TakeRunMemory();
    NoiseRamp(*TexPage, Random);
    for (int k = 0; k < 3; ++k) BlurTexture(*TexPage);
    PushPage(*TexPage, PageBytes, Table7);
    NoSound = true;
    // No font file where the set-up looks: the mask is made here from the
    // built-in image instead.
    TempDir = "/nonexistent-tube-bench/";
    const BuiltinFile& font = BuiltinFiles[2];
    PcxDecoder = {};
    DecodePcxChunk(*PageB, font.bytes + PcxHeaderBytes, font.size - PcxHeaderBytes - PcxTrailerBytes);
    SetUpTwistingTube();
}

void TwistingTubeFrameBench(benchmark::State& state)
{
    SetUpOnce();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // The rings slide, sway and roll from frame to frame.
        SetTicks(13 * frame++);
        TwistingTubeFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TwistingTubeFrameBench);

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
