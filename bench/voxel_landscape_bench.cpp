// One frame of the voxel landscape over the program's own plasma tables and
// font, without music (so with the machine name): the flash, the bank, the
// 320 x 169 ray samples, the name and the copy. Beside it the ray march
// alone, as the program runs it and in its plain form.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/engine_settings.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "parts/voxel_landscape.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// Table5 and Table6 as the precalculation makes them and the set-up, which
// leaves the glyph mask in PageB from the font file in TempDir, made once
// for all the runs.
void SetUpOnce()
{
    SetUpEffectOnce([] { SetUpVoxelLandscape(); });
}

void VoxelLandscapeFrameBench(benchmark::State& state)
{
    SetUpOnce();
    // The camera moves, turns, bobs and banks from frame to frame.
    TimeFrames(state, 0, 7, [] { VoxelLandscapeFrame(); });
}
BENCHMARK(VoxelLandscapeFrameBench);

// The cameras and banks of 64 frames 7 ticks apart, made before the
// timing.
constexpr int Frames = 64;
struct MarchInputs {
    LandscapeView views[Frames];
    std::int16_t banks[Frames][LandscapeColumns];

    MarchInputs()
    {
        for (int f = 0; f < Frames; ++f) {
            const std::uint32_t t = 7 * static_cast<std::uint32_t>(f);
            views[f] = {CameraHeight(t), ViewDirection(t), CameraColumn(t), CameraRow(t)};
            for (int x = 0; x < LandscapeColumns; ++x) banks[f][x] = BankRows(x, t);
        }
    }
};

// The march into PageD over the set-up's maps, each call from the two maps.
template <auto March>
void MarchBench(benchmark::State& state)
{
    SetUpOnce();
    static const MarchInputs inputs;
    int f = 0;
    for (auto _ : state) {
        March(*PageD, *TexPage, *PageC, inputs.views[f], inputs.banks[f]);
        f = (f + 1) % Frames;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MarchBench<&MarchColumns>)->Name("MarchColumnsBench");
BENCHMARK(MarchBench<&MarchColumnsPlain>)->Name("MarchColumnsPlainBench");

// The march as the frames make it, over the maps merged once; and its SSE2
// form, which the browser runs as wasm SIMD.
template <bool Avx2>
void MarchTerrainBench(benchmark::State& state)
{
    SetUpOnce();
    static const MarchInputs inputs;
    static TerrainMap map;
    MergeTerrain(map, *TexPage, *PageC);
    AllowAvx2(Avx2);
    int f = 0;
    for (auto _ : state) {
        MarchTerrain(*PageD, map, inputs.views[f], inputs.banks[f]);
        f = (f + 1) % Frames;
        benchmark::ClobberMemory();
    }
    AllowAvx2(true);
}
BENCHMARK(MarchTerrainBench<true>)->Name("MarchTerrainBench");
BENCHMARK(MarchTerrainBench<false>)->Name("MarchTerrainSse2Bench");

}  // namespace
