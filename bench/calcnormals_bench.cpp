// Normals of the program's own object (202 points, 400 faces).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "driver/builtin_files.h"
#include "driver/command_line.h"
#include "engine/engine_settings.h"
#include "engine/object_file.h"
#include "engine/object_prep.h"
#include "engine/scene_arrays.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

void BM_Calcnormals(benchmark::State& state)
{
    SetConsoleMirror(ConsoleMirror::None, 2);
    InitEngine();
    SetFreeMemory(1 << 20);
    char pattern[] = "/tmp/normals-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    TempDir = ShortString(std::string(pattern) + "/");
    ExtractFiles();
    InstallEngine(450, 240);
    Mesh ball;
    LoadObject(TempDir + "kule.vex", ball);
    CentreObject(ball);
    for (auto _ : state) {
        Calcnormals(ball);
        benchmark::DoNotOptimize(ball.NX);
    }
    FreeObject(ball);
    UninstallEngine();
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_Calcnormals)->Unit(benchmark::kMicrosecond);

}  // namespace
