#include "parts/voxel_landscape.h"

#include <cmath>

#if defined(__SSE2__) && !defined(__wasm_simd128__)
#include <emmintrin.h>
#endif

#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "gfx/real_math.h"
#include "parts/beat_flash.h"
#include "parts/frame_loop.h"
#include "parts/glyph_mask.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/music.h"

std::int16_t ColumnStep[LandscapeColumns];
std::int16_t ColumnBank[LandscapeColumns];

namespace {

// The additive drawer does not use its colour.
constexpr std::uint8_t TextColour = 46;

// The set-up's two maps, merged once for all the frames.
TerrainMap Terrain;

// Round for a product of a sine (a float) and a small integer, or such a
// product plus a small integer: those are exact in double as in long double,
// so the nearest integer (a half to the even one) is the same; in the
// browser long double is a software quad, many times slower.
std::int32_t RoundExact(double x)
{
#if defined(__SSE2__) && !defined(__wasm_simd128__)
    // Rounds in the current mode, which this program leaves to-nearest-even.
    return _mm_cvtsd_si32(_mm_set_sd(x));
#else
    return static_cast<std::int32_t>(std::nearbyint(x));
#endif
}

}  // namespace

void BuildColumnSteps()
{
    for (int x = 0; x < LandscapeColumns; ++x) {
        // The halves of 1.5 (x - 159) go to the even neighbour on both
        // sides alike, so the steps are symmetric about column 159.
        const std::int32_t k = Round(1.5L * (x - 159) + 2048 + 512) % 2048;
        ColumnStep[x] = static_cast<std::int16_t>(std::abs(Round(64.0L * SinTable[k])));
    }
}

std::int16_t CameraHeight(std::uint32_t t)
{
    // 2048 divides 2^32, so the wrap of 8 t changes nothing.
    return static_cast<std::int16_t>(RoundExact(30.0 * SinTable[(8 * t + 1024) % 2048] + 5) + 100);
}

std::uint16_t ViewDirection(std::uint32_t t)
{
    return static_cast<std::uint16_t>(3 * t % 2048);
}

std::uint16_t CameraColumn(std::uint32_t t)
{
    return static_cast<std::uint16_t>(Round(4096 * std::cos(Pi * t / 127)));
}

std::uint16_t CameraRow(std::uint32_t t)
{
    return static_cast<std::uint16_t>(128 * t);
}

std::int16_t BankRows(int x, std::uint32_t t)
{
    // An arithmetic shift: the division by 8 rounds down, also below 0.
    return static_cast<std::int16_t>(RoundExact((x - 159) * static_cast<double>(SinTable[8 * t % 2048])) >> 3);
}

void BuildBank()
{
    for (int x = 0; x < LandscapeColumns; ++x) ColumnBank[x] = BankRows(x, Ticks());
}

void VoxelLandscapeFrame()
{
    const std::uint8_t beatRow = MusicRow();
    SetPaletteAdded(SavedPalette, BeatFlashAdd(beatRow), 0, 255);

    LandscapeView view;
    view.height = CameraHeight(Ticks());
    view.direction = ViewDirection(Ticks());
    view.column = CameraColumn(Ticks());
    view.row = CameraRow(Ticks());
    BuildBank();

    FillPage(*PageD, 0);
    MarchTerrain(*PageD, Terrain, view, ColumnBank);

    // Bit 3 of a steady row is 0 on rows 0-7, 16-23, ...: a machine name.
    const std::uint8_t first = MusicRow();
    const std::uint8_t second = MusicRow();
    if ((first & 0xFFF8) == (second & 0xFFF0)) {
        DrawTextAdd(CpuNames[Random(CpuNameCount)], 0, 0, *PageB, *PageD, TextColour);
    }
    CopyPage(*PageD, Screen);
}

void SetUpVoxelLandscape()
{
    SetTimerRate(60);
    SetTicks(0);
    LoadPcx(TempDir + "font2.pcx", *PageB);
    MakeGlyphMask(*PageB);
    RampRed(0);
    RampBlue(127);
    ReadPalette(SavedPalette);
    PullPage(Table5, *PageC, PageBytes);
    PullPage(Table6, *TexPage, PageBytes);
    BuildColumnSteps();
    MergeTerrain(Terrain, *TexPage, *PageC);
}

void VoxelLandscape(std::int16_t endPosition)
{
    SetUpVoxelLandscape();
    RunFrames("voxel landscape", endPosition, VoxelLandscapeFrame);
}
