// One frame of the voxel landscape over the program's own plasma tables and
// font, without music (so with the machine name): the flash, the bank, the
// 320 x 169 ray samples, the name and the copy.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "engine/engine_settings.h"
#include "gfx/block_store.h"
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

}  // namespace
