#include "parts/voxel_landscape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

constexpr std::uint8_t WaterBase = 128;
constexpr int LowestRow = 199;
// The last steps fade: a step's brightness is (170 - s) / 64 once that is
// below 1.
constexpr int FadeEnd = MarchSteps + 1;
constexpr int FadeSteps = 64;
// The additive drawer does not use its colour.
constexpr std::uint8_t TextColour = 46;
// A sample writes its colour into the column in blocks of this many bytes,
// which covers the few rows (or none) that most samples add; the samples
// after it write over what lies beyond its rows.
constexpr int ShortRun = 16;

// A sample's colour: the last steps fade toward 0 within the colour's half
// of the palette.
inline std::uint8_t Faded(int c, int light)
{
    return static_cast<std::uint8_t>(c < WaterBase ? (c * light) >> 6 : (((c - WaterBase) * light) >> 6) + WaterBase);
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
    return static_cast<std::int16_t>(Round(30.0L * SinTable[(8 * t + 1024) % 2048] + 5) + 100);
}

std::uint16_t ViewDirection(std::uint32_t t) { return static_cast<std::uint16_t>(3 * t % 2048); }

std::uint16_t CameraColumn(std::uint32_t t)
{
    return static_cast<std::uint16_t>(Round(4096 * std::cos(Pi * t / 127)));
}

std::uint16_t CameraRow(std::uint32_t t) { return static_cast<std::uint16_t>(128 * t); }

std::int16_t BankRows(int x, std::uint32_t t)
{
    // An arithmetic shift: the division by 8 rounds down, also below 0.
    return static_cast<std::int16_t>(Round((x - 159) * static_cast<long double>(SinTable[8 * t % 2048])) >> 3);
}

void BuildBank()
{
    for (int x = 0; x < LandscapeColumns; ++x) ColumnBank[x] = BankRows(x, Ticks());
}

void MarchColumns(Page& frame, const Page& heights, const Page& colours, const LandscapeView& view,
                  const std::int16_t* bank)
{
    const std::uint8_t* height = heights.data();
    const std::uint8_t* colour = colours.data();
    std::uint8_t* picture = frame.data();
    // The column from the bottom row up, then copied into the frame.
    alignas(16) std::uint8_t run[LowestRow + ShortRun];
    for (int x = 0; x < LandscapeColumns; ++x) {
        // A field of view of 640 of the 2048 steps of a turn.
        const int d = (2 * (x - 159) + view.direction) & 2047;
        const std::int16_t dx = SinInt[d], dy = CosInt[d];
        auto px = static_cast<std::uint16_t>(view.column + 8 * dx);
        auto py = static_cast<std::uint16_t>(view.row + 8 * dy);
        const int step = ColumnStep[x];
        const int lift = bank[x];
        int dist = 1;
        int top = 0;  // rows filled, counted from the bottom
        for (int s = 1; s <= MarchSteps; ++s) {
            dist += step;
            px = static_cast<std::uint16_t>(px + dx);
            py = static_cast<std::uint16_t>(py + dy);
            const unsigned cell = (py >> 7 << 8 & 0xFF00u) | (px >> 7 & 0xFFu);
            // Far terrain rises toward the horizon through 2 (dist >> 6).
            // The numerator stays within -4320 .. 16576, well inside 16 bits.
            int y = (height[cell] - view.height + 2 * (dist >> 6)) * 32 / ((dist >> 7) + 10) + lift;
            // A sample at or below top adds no rows.
            y = std::max(top, std::min(y, LowestRow));
            const int light = FadeEnd - s;
            std::uint8_t c = colour[cell];
            if (light < FadeSteps) c = Faded(c, light);
            // Rows top .. y - 1 counted from the bottom, with no branch on
            // whether the sample adds any.
            std::uint8_t block[ShortRun];
            std::memset(block, c, ShortRun);
            int k = top;
            do {
                std::memcpy(run + k, block, ShortRun);
                k += ShortRun;
            } while (k < y);
            top = y;
            // A full column hides the rest of the ray.
            if (top == LowestRow) break;
        }
        std::uint8_t* p = picture + RowOffset[LowestRow] + x;
        for (int k = 0; k < top; ++k, p -= 320) *p = run[k];
    }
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
    MarchColumns(*PageD, *TexPage, *PageC, view, ColumnBank);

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
}

void VoxelLandscape(std::int16_t endPosition)
{
    SetUpVoxelLandscape();
    RunFrames("voxel landscape", endPosition, VoxelLandscapeFrame);
}
