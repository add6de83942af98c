// One frame of the logo zoom with the program's own font and maps, without
// music (so on the beat, where the magnified logo covers the whole frame).
#include <benchmark/benchmark.h>

#include "driver/builtin_data.h"
#include "driver/precalc_maps.h"
#include "driver/run_setup.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "gfx/pcx.h"
#include "parts/logo_zoom.h"
#include "platform/options.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

// The pages, blocks, maps and preparation, made once for all the runs of
// the benchmark.
void SetUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    char program[] = "demo", video[] = "--video=none", audio[] = "--audio=none", clock[] = "--clock=virtual";
    char* argv[] = {program, video, audio, clock, nullptr};
    StartPlatform(ParsePlatformOptions(4, argv));
    Randomize(1);
    BuildRowOffsets(RowOffset, 320);
    TakeRunMemory();
    AngleMap(160, 100, *PageC, 3);
    PushPage(*PageC, PageBytes, Table1);
    InverseDistanceMap(160, 100, *PageC, 2700);
    PushPage(*PageC, PageBytes, Table2);
    const BuiltinFile& font = BuiltinFiles[2];
    PcxDecoder = {};
    DecodePcxChunk(*PageD, font.bytes + PcxHeaderBytes, font.size - PcxHeaderBytes - PcxTrailerBytes);
    NoSound = true;
    PrepareLogoZoom();
}

void LogoZoomFrameBench(benchmark::State& state)
{
    SetUpOnce();
    SetTimerRate(40);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Past the white fade, the wave and the rings turn from frame to frame.
        SetTicks(64 + frame++);
        LogoZoomFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LogoZoomFrameBench);

}  // namespace
