// The whole precalculation pass and its heaviest maps.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "driver/command_line.h"
#include "driver/precalc_maps.h"
#include "driver/precalc_tables.h"
#include "driver/precalculate.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "platform/console.h"
#include "platform/system.h"
#include "platform/xms_manager.h"

namespace {

// At namespace scope so that the exit handler, which takes no arguments, can reach it. It is
// constructed before the handler is registered, so it is still alive when the handler runs.
std::string BenchDir;

void RemoveBenchDir()
{
    std::filesystem::remove_all(BenchDir);
}

// The state the pass starts from: engine, seed, row offsets, blocks, pages
// and the font image in a temporary directory.
void SetUpRun()
{
    // Each benchmark calls this first, since a filter can make any of them the first to run, and
    // the library may enter one several times while it settles the number of passes.
    static bool done = false;
    if (done) return;
    done = true;
    SetConsoleMirror(ConsoleMirror::None, 2);
    InitEngine();
    SetFreeMemory(1 << 20);
    SetXmsPoolKb(16384);
    BenchDir = ExtractFilesToTempDir("precalc-bench");
    std::atexit(RemoveBenchDir);
    Randomize(1);
    BuildRowOffsets(RowOffset, 320);
    // Has to come before the timed loops, which dereference PageA, PageB and PageC.
    TakeRunMemory();
}

void BM_Precalculate(benchmark::State& state)
{
    SetUpRun();
    for (auto _ : state) {
        // Every pass repeats the whole precalculation on the state the last one left; the set-up,
        // seed included, is not redone.
        Precalculate();
        benchmark::DoNotOptimize(PageC->data());
    }
}
BENCHMARK(BM_Precalculate)->Unit(benchmark::kMillisecond);

void BM_AngleMap(benchmark::State& state)
{
    SetUpRun();
    for (auto _ : state) {
        // Centred on the middle of the 320 x 200 picture.
        AngleMap(160, 100, *PageC, 3);
        benchmark::DoNotOptimize(PageC->data());
    }
}
BENCHMARK(BM_AngleMap)->Unit(benchmark::kMillisecond);

void BM_RippleDistanceMap(benchmark::State& state)
{
    SetUpRun();
    for (auto _ : state) {
        RippleDistanceMap(160, 100, *PageB);
        benchmark::DoNotOptimize(PageB->data());
    }
}
BENCHMARK(BM_RippleDistanceMap)->Unit(benchmark::kMillisecond);

void BM_RadialSineBowl(benchmark::State& state)
{
    SetUpRun();
    for (auto _ : state) {
        RadialSineBowl(*PageA);
        benchmark::DoNotOptimize(PageA->data());
    }
}
BENCHMARK(BM_RadialSineBowl)->Unit(benchmark::kMillisecond);

}  // namespace
