// Building the scene for the program's own ball (202 points, 400 faces) as
// the 3D object part does every frame, with and without the face sort.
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
#include "engine/scene_objects.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

// The ball loaded and prepared as the run's set-up does, with the object
// part's engine settings.
class PreparedBall {
public:
    PreparedBall()
    {
        SetConsoleMirror(ConsoleMirror::None, 2);
        InitEngine();
        SetFreeMemory(1 << 20);
        dir_ = ExtractFilesToTempDir("scene-bench");
        InstallEngine(450, 240);
        LoadObject(TempDir + "kule.vex", ball);
        CentreObject(ball);
        Calcnormals(ball);
        DeformObject(ball, 100, 140, 100, 0);
        ShowPositive = false;
        ShowNegative = true;
        DepthNearLimit = -50;
    }
    ~PreparedBall()
    {
        FreeObject(ball);
        UninstallEngine();
        std::filesystem::remove_all(dir_);
    }
    Mesh ball;
    Page texture{};
    Page destination{};

private:
    std::string dir_;
};

// The angles move on every frame, as the object turns.
template <bool Sorted>
void BM_BallScene(benchmark::State& state)
{
    PreparedBall prepared;
    std::uint16_t t = 0;
    std::int64_t faces = 0;
    for (auto _ : state) {
        t = static_cast<std::uint16_t>(t + 3);
        ClearScene();
        ADDOBJECT(prepared.ball, static_cast<std::uint16_t>(16 * t), static_cast<std::uint16_t>(40000 - 16 * t),
                  static_cast<std::uint16_t>(128 * t), 0, 160, 100, -50, 4, &prepared.texture, &prepared.destination);
        if constexpr (Sorted) SortFaces();
        faces += FaceTotal;
        benchmark::DoNotOptimize(FaceOrder[0]);
    }
    state.counters["visible faces"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kAvgIterations);
}
BENCHMARK_TEMPLATE(BM_BallScene, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BallScene, true)->Unit(benchmark::kMicrosecond);

}  // namespace
