// One frame of the glowing title with the program's own font, without
// music: fill, four texts, the 8-sample glow and the shaken copy.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "driver/builtin_data.h"
#include "gfx/pages.h"
#include "gfx/pcx.h"
#include "parts/glowing_title.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

void GlowingTitleFrameBench(benchmark::State& state)
{
    StartHeadless();
    if (!PageC) AllocPage(PageC);
    if (!PageD) AllocPage(PageD);
    const BuiltinFile& font = BuiltinFiles[2];
    PcxDecoder = {};
    DecodePcxChunk(*PageD, font.bytes + PcxHeaderBytes, font.size - PcxHeaderBytes - PcxTrailerBytes);
    NoSound = true;
    SetTimerRate(80);
    // The texts move along their path from frame to frame.
    TimeFrames(state, 0, 1, [] { GlowingTitleFrame(); });
}
BENCHMARK(GlowingTitleFrameBench);

}  // namespace
