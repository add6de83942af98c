// One frame of the diamond tunnel over the program's own Table8 ... Table11,
// without music: the flash, the wave, the per-pixel texel lookup with the
// bowl's shade, straight into the Screen. The wave and the lookup are also
// measured alone.
#include <benchmark/benchmark.h>

#include "driver/precalc_maps.h"
#include "driver/precalc_tables.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "parts/diamond_tunnel.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "platform/options.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// The four tables as the precalculation makes them and the set-up, made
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
    StripeNoise(*TexPage, Random);
    FoldAboutMiddle(*TexPage);
    for (int k = 0; k < 3; ++k) BlurTexture(*TexPage);
    FoldNegate(*TexPage);
    PushPage(*TexPage, PageBytes, Table8);
    RadialSineBowl(*PageA);
    PushPage(*PageA, PictureBytes, Table9);
    AngleMap(160, 100, *PageC, 1);
    PushPage(*PageC, PictureBytes, Table10);
    RippleDistanceMap(160, 100, *PageB);
    PushPage(*PageB, PictureBytes, Table11);
    NoSound = true;
    SetUpDiamondTunnel();
}

void DiamondTunnelFrameBench(benchmark::State& state)
{
    SetUpOnce();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Past the first 256 ticks, so that every frame builds its wave;
        // the swing, the shape and the stream move from frame to frame.
        SetTicks(257 + frame++);
        DiamondTunnelFrame();
        benchmark::ClobberMemory();
    }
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
