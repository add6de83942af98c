// One frame of the voxel landscape over the program's own plasma tables and
// font, without music (so with the machine name): the flash, the bank, the
// 320 x 169 ray samples, the name and the copy.
#include <benchmark/benchmark.h>

#include "driver/builtin_data.h"
#include "driver/precalc_tables.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "gfx/pcx.h"
#include "parts/voxel_landscape.h"
#include "platform/options.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

void Smooth(Page& page, int passes)
{
    for (int k = 0; k < passes; ++k) BlurTexture(page);
}

// Table5 and Table6 as the precalculation makes them, the font in PageB as
// the set-up leaves it, made once for all the runs.
void SetUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    char program[] = "demo", video[] = "--video=none", audio[] = "--audio=none", clock[] = "--clock=virtual";
    char* argv[] = {program, video, audio, clock, nullptr};
    StartPlatform(ParsePlatformOptions(4, argv));
    InitEngine();
    Randomize(1);
    BuildRowOffsets(RowOffset, 320);
    TakeRunMemory();
    BuildIntSines();
    PlasmaGrid(*TexPage, Random);
    Smooth(*TexPage, 9);
    PlasmaRelief(*TexPage, *PageC, Random);
    Smooth(*PageC, 4);
    FloorPlasma(*TexPage, *PageC);
    PushPage(*PageC, PageBytes, Table5);
    PushPage(*TexPage, PageBytes, Table6);
    NoSound = true;
    // No font file where the set-up looks: the mask is made here from the
    // built-in image instead.
    TempDir = "/nonexistent-voxel-bench/";
    SetUpVoxelLandscape();
    const BuiltinFile& font = BuiltinFiles[2];
    PcxDecoder = {};
    DecodePcxChunk(*PageB, font.bytes + PcxHeaderBytes, font.size - PcxHeaderBytes - PcxTrailerBytes);
    MakeGlyphMask(*PageB);
}

void VoxelLandscapeFrameBench(benchmark::State& state)
{
    SetUpOnce();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // The camera moves, turns, bobs and banks from frame to frame.
        SetTicks(7 * frame++);
        VoxelLandscapeFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(VoxelLandscapeFrameBench);

}  // namespace
