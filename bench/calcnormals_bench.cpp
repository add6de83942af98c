// Normals of the program's own object (202 points, 400 faces).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "driver/command_line.h"
#include "engine/engine_settings.h"
#include "engine/object_file.h"
#include "engine/object_prep.h"
#include "engine/scene_arrays.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

// The library may call this function several times while it settles the iteration count, so each
// call makes its own engine, directory and centred mesh before the timed loop, which costs
// Calcnormals alone, and undoes them all at the end.
void BM_Calcnormals(benchmark::State& state)
{
    SetConsoleMirror(ConsoleMirror::None, 2);
    InitEngine();
    SetFreeMemory(1 << 20);
    const std::string dir = ExtractFilesToTempDir("normals-bench");
    InstallEngine(450, 240);
    Mesh ball;
    LoadObject(TempDir + "kule.vex", ball);
    CentreObject(ball);
    for (auto _ : state) {
        Calcnormals(ball);
        benchmark::DoNotOptimize(ball.NX);
    }
    // The mesh goes before the engine, the reverse of the order they were made in.
    FreeObject(ball);
    UninstallEngine();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Calcnormals)->Unit(benchmark::kMicrosecond);

}  // namespace
