// One frame of the 3D object part on the program's own ball, without music:
// the flash, the bump lighting of the whole texture, the scene built,
// sorted and drawn, and the 4-sample average to the screen. The bump pass
// and the drawing of the scene are also measured alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "driver/command_line.h"
#include "engine/engine_settings.h"
#include "engine/face_order.h"
#include "engine/object_file.h"
#include "engine/object_prep.h"
#include "engine/scene_arrays.h"
#include "engine/scene_build.h"
#include "engine/scene_render.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "parts/bump_object.h"
#include "parts/run_data.h"
#include "platform/console.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// The ball as the run's set-up prepares it, a noisy relief in Table12's
// block, and the part's own set-up.
void PrepareRun()
{
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    StartHeadless();
    SetConsoleMirror(ConsoleMirror::None, 2);
    InitEngine();
    SetFreeMemory(1 << 20);
    TakePages();
    const std::string dir = ExtractFilesToTempDir("bump-bench");
    InstallEngine(450, 240);
    LoadObject(TempDir + "kule.vex", Ball);
    CentreObject(Ball);
    Calcnormals(Ball);
    DeformObject(Ball, 100, 140, 100, 0);
    std::filesystem::remove_all(dir);

    Randomize(1);
    for (std::uint32_t o = 0; o < PageBytes; ++o)
        (*PageC)[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(Random(40));
    Table12 = XmsAlloc(64);
    PushPage(*PageC, PageBytes, Table12);
    NoSound = true;
    PrepareBumpObject();
}

void BumpObjectFrameBench(benchmark::State& state)
{
    PrepareRun();
    // The light and the object move from frame to frame.
    TimeFrames(state, 0, 3, [] { BumpObjectFrame(); });
}
BENCHMARK(BumpObjectFrameBench);

void BumpLightBench(benchmark::State& state)
{
    PrepareRun();
    std::uint32_t t = 0;
    for (auto _ : state) {
        BumpLight(*PageD, *PageC, *TexPage, LightColumn(t), LightRow(t));
        t += 3;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BumpLightBench);

void RenderBallBench(benchmark::State& state)
{
    PrepareRun();
    SetTicks(100);
    BumpObjectFrame();  // leaves the scene of T = 100
    for (auto _ : state) {
        RenderScene();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RenderBallBench);

}  // namespace
