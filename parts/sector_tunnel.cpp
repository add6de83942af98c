/*
 * Draws a tunnel by looking up each pixel in an angle map and a depth map, with a shade page as
 * the texture. Preparation builds the shades, two palettes and the maps once, and each frame then
 * only reads them. Every frame blends and scales the palettes, rebuilds the shared WaveTable and
 * draws into PageD before copying it to the Screen. All motion comes from Ticks, so a slow frame
 * skips ahead and does not slow the effect.
 */
#include "parts/sector_tunnel.h"

#include <algorithm>
#include <cmath>

#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/build_time_values.h"
#include "gfx/pages.h"
#include "gfx/real_math.h"
#include "parts/frame_loop.h"
#include "parts/ring_wave.h"
#include "parts/run_data.h"
#include "parts/texel_lookup.h"
#include "platform/display.h"
#include "platform/system.h"
#include "platform/timer.h"

std::uint8_t SectorPalB[PaletteBytes];
std::uint8_t SectorPalC[PaletteBytes];

namespace {

constexpr std::uint32_t SectorTimerRate = 45;
constexpr int LitRows = 128;
constexpr std::int32_t BrightestShade = 15;

// Entry j of a group: j = 0 .. 7 rise from black to the base, j = 8 .. 15
// go from the base toward 56.
std::uint8_t GroupComponent(std::int32_t base, std::int32_t j)
{
    if (j < 8) return static_cast<std::uint8_t>(base * j / 8);
    // The weights make both halves meet at the base: for base 60, j = 7 gives 52, j = 8 gives 60,
    // j = 12 gives 32 + 25 = 57 and j = 15 gives 56.
    return static_cast<std::uint8_t>((j - 8) * 8 + base * (15 - j) / 7);
}

}  // namespace

void BuildSectorShades(Page& shades)
{
    for (int row = 0; row < 256; ++row) {
        std::uint8_t* line = shades.data() + 256 * row;
        if (row >= LitRows) {
            std::fill(line, line + 256, 0);
            continue;
        }
        const std::int32_t level = Round(17 * std::sin(Pi * row / 255));
        for (int column = 0; column < 256; ++column) {
            const std::int32_t noisy = level + static_cast<std::int32_t>(Random(3)) - 1;
            // The high four bits pick the palette group and the low four the shade, so the clamp
            // keeps noise from spilling into a neighbouring group.
            line[column] = static_cast<std::uint8_t>((column & 240) + std::clamp(noisy, 0, BrightestShade));
        }
    }
}

void SetSectorGroups(std::int32_t redStep, std::int32_t greenStep, std::int32_t blueDivisor, bool reversed)
{
    for (std::int32_t i = 0; i < 16; ++i) {
        const std::int32_t red = redStep * i;
        const std::int32_t green = 63 - greenStep * i;
        const std::int32_t blue = Round(30 * std::sin(Pi * i / blueDivisor) + 31);
        // Reversing swaps the order of the groups only; within each one the shades still rise from
        // black.
        const std::int32_t first = (reversed ? 15 - i : i) * 16;
        for (std::int32_t j = 0; j < 16; ++j) {
            SetColour(static_cast<std::uint8_t>(first + j), GroupComponent(red, j), GroupComponent(green, j),
                      GroupComponent(blue, j));
        }
    }
}

std::int32_t SectorWaveA(std::uint32_t t)
{
    return RoundFiveCosine(t) + 6;
}

std::int32_t SectorWaveB(std::uint32_t t)
{
    // This stays in 0 .. 8, the range of b for which BuildRingWave keeps finished shapes.
    return Round(4 * std::sin(Pi * t / 63)) + 4;
}

std::int32_t SectorDepthShift(std::uint32_t t)
{
    return RoundFiveCosine(t) - 10;
}

std::uint8_t SectorWaveTurn(std::uint32_t t)
{
    return static_cast<std::uint8_t>(t);
}

std::uint16_t SectorBlendWeight(std::uint32_t t)
{
    // The weight runs from 1 to 63 and repeats every 512 ticks.
    return static_cast<std::uint16_t>(Round(31 * std::sin(Pi * t / 256) + 32));
}

std::uint16_t SectorBrightness(std::uint32_t cosTicks, std::uint32_t sinTicks)
{
    return static_cast<std::uint16_t>(Round(8 * std::cos(Pi * cosTicks / 63)) + 56 +
                                      Round(4 * std::sin(Pi * sinTicks / 32)));
}

void BuildSectorWave(std::int32_t a, std::int32_t b)
{
    BuildRingWave(a, b);
}

void DrawSectors(Page& frame, const Page& angles, const Page& depths, const Page& shades, std::int32_t shift,
                 std::uint8_t turn)
{
    // The wave and the shift depend on the angle alone: one row shift per
    // angle, and the column is the angle itself. Every pixel reads only the
    // maps and the shades, so the order of the writes does not change the
    // picture.
    TexelShifts shifts;
    for (int a = 0; a < 256; ++a) {
        // Both casts wrap modulo 256: angle 250 with turn 10 reads entry 4, and a sum of -12 is
        // stored as 244.
        shifts.row[a] = static_cast<std::uint8_t>(WaveTable[static_cast<std::uint8_t>(a + turn)] + shift);
    }
    shifts.column = 0;
    // The lookup starts at offset 1, so byte 0 of the frame is not written here.
    LookUpTexels(frame.data() + 1, angles.data() + 1, depths.data() + 1, PictureBytes - 1, shifts, shades.data());
}

void SectorTunnelFrame()
{
    const std::int32_t a = SectorWaveA(Ticks());
    const std::int32_t b = SectorWaveB(Ticks());

    BlendPalettes(SavedPalette, SectorPalB, SectorPalC, SectorBlendWeight(Ticks()), 0, 255);
    const std::uint32_t cosTicks = Ticks();
    const std::uint32_t sinTicks = Ticks();
    SetPaletteScaled(SectorPalC, SectorBrightness(cosTicks, sinTicks), 0, 255);

    // DrawSectors reads WaveTable, so the wave has to be built first.
    BuildSectorWave(a, b);

    const std::int32_t shift = SectorDepthShift(Ticks());
    const std::uint8_t turn = SectorWaveTurn(Ticks());
    DrawSectors(*PageD, *PageC, *PageB, *TexPage, shift, turn);

    CopyPage(*PageD, Screen);
}

void PrepareSectorTunnel()
{
    BuildSectorShades(*TexPage);
    SetSectorGroups(4, 3, 8, true);
    // Each palette must be read back before the next SetSectorGroups call overwrites the same 256
    // colours.
    ReadPalette(SavedPalette);
    SetSectorGroups(3, 4, 16, false);
    ReadPalette(SectorPalB);
    // PageC, TexPage and SavedPalette also hold the logo zoom's prepared data, so a logo run after
    // this needs PrepareLogoZoom again.
    PullPage(Table3, *PageC, PictureBytes);
    PullPage(Table2, *PageB, PictureBytes);
}

void SectorTunnel(std::int16_t endPosition)
{
    SetTicks(0);
    SetTimerRate(SectorTimerRate);
    PrepareSectorTunnel();
    RunFrames("sector tunnel", endPosition, SectorTunnelFrame);
}
