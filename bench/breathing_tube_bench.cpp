// One frame of the breathing tube over the program's own noise texture and
// the glyph mask that the voxel landscape leaves, without music: the
// palette, the sway, the tumble, 240 breathing projections, up to 448
// textured and 192 fog triangles, the row text and the composite.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "parts/breathing_tube.h"
#include "parts/voxel_landscape.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// The run's tables, the voxel landscape's set-up for its mask in PageB and
// the tube's own set-up, made once for all the runs.
void SetUpOnce()
{
    SetUpEffectOnce([] {
        SetUpVoxelLandscape();
        SetUpBreathingTube();
    });
}

void BreathingTubeFrameBench(benchmark::State& state)
{
    SetUpOnce();
    // The rings slide, breathe and roll from frame to frame.
    TimeFrames(state, 0, 7, [] { BreathingTubeFrame(); });
}
BENCHMARK(BreathingTubeFrameBench);

}  // namespace
