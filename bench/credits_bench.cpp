// One frame of the credits with the program's own font, a relief of the
// usual slopes, a distance map and the spot, without music: fill, ripples,
// the lit relief, the palette, five texts, the 8-sample glow and the copy;
// and the lit relief alone.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "driver/builtin_data.h"
#include "engine/radial_textures.h"
#include "gfx/pages.h"
#include "gfx/pcx.h"
#include "parts/credits.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/sound_setup.h"

namespace {

void MakeCreditsPages()
{
    StartHeadless();
    TakePages();
    const BuiltinFile& font = BuiltinFiles[2];
    PcxDecoder = {};
    DecodePcxChunk(*PageB, font.bytes + PcxHeaderBytes, font.size - PcxHeaderBytes - PcxTrailerBytes);
    Randomize(1);
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        const auto offset = static_cast<std::uint16_t>(o);
        (*PageC)[offset] = static_cast<std::uint8_t>(118 + Random(21));
        const int dx = static_cast<int>(o % 320) - 160, dy = static_cast<int>(o / 320) - 100;
        (*PageD)[offset] = static_cast<std::uint8_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
    }
    MakeSpotTexture(*TexPage, 0, 0);
}

void CreditsFrameBench(benchmark::State& state)
{
    MakeCreditsPages();
    NoSound = true;
    SetTimerRate(90);
    CarryTicks = 0;
    // The light, the rings and the texts move from frame to frame.
    TimeFrames(state, 0, 1, [] { CreditsFrame(1); });
}
BENCHMARK(CreditsFrameBench);

void LightReliefBench(benchmark::State& state)
{
    MakeCreditsPages();
    BuildRipples(RingPhase(0));
    // The light circles from frame to frame, as it does in the show.
    std::uint32_t carried = 0;
    for (auto _ : state) {
        LightRelief(*PageA, *PageC, *PageD, *TexPage, LightU(carried), LightV(carried));
        ++carried;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LightReliefBench)->Name("LightRelief");

}  // namespace
