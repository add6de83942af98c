#include "parts/logo_zoom.h"

#include <algorithm>
#include <cmath>

#include "engine/texture.h"
#include "gfx/build_time_values.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "parts/frame_loop.h"
#include "parts/ring_wave.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "sound/music.h"

namespace {

constexpr std::int32_t BeatWidth = 74;
constexpr std::int32_t WidestZoom = 511;

}  // namespace

std::int16_t LogoFadeAdd(std::uint32_t t)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(63 - t));
}

std::uint16_t LogoBreathingScale(std::uint32_t cosTicks, std::uint32_t sinTicks)
{
    return static_cast<std::uint16_t>(56 + Round(8 * std::cos(Pi * cosTicks / 63)) +
                                      Round(4 * std::sin(Pi * sinTicks / 32)));
}

std::int32_t LogoZoomWidth(std::uint32_t t) { return 200 + Round(70 * std::sin(Pi * t / 128)); }

std::int32_t LogoWaveA(std::uint32_t t) { return RoundFiveCosine(t) + 7; }

std::int32_t LogoWaveB(std::uint32_t t) { return Round(2 * std::sin(Pi * t / 63)) + 3; }

std::uint8_t LogoRingShift(std::uint32_t t) { return static_cast<std::uint8_t>(Round(6 * std::cos(Pi * t / 63))); }

std::uint8_t LogoRingTurn(std::uint32_t t) { return static_cast<std::uint8_t>(0u - t / 3); }

std::uint8_t LogoWaveTurn(std::uint32_t t) { return static_cast<std::uint8_t>(t); }

std::uint16_t LogoZoomStep(std::int32_t width, std::uint8_t firstRow, std::uint8_t secondRow)
{
    if ((secondRow & 0xFC) == firstRow) width = BeatWidth;
    return static_cast<std::uint16_t>(std::clamp(width, 0, WidestZoom) / 2);
}

void ZoomLogo(const Page& logo, Page& frame, std::uint16_t step)
{
    // The source column of each x is the same on every row, and grows with
    // x: a row ends where it passes the picture's edge. No offset here goes
    // past 64000, so none wraps.
    std::uint16_t source[160];
    int columns = 0;
    for (; columns <= 159; ++columns) {
        const int sx = 160 + step * (columns + 1) / 64;
        if (sx >= 320) break;
        source[columns] = static_cast<std::uint16_t>(sx);
    }
    for (int y = 0; y <= 99; ++y) {
        const int sy = 100 + step * (y + 1) / 64;
        if (sy >= 200) continue;
        const std::uint8_t* above = logo.data() + RowOffset[200 - sy];
        const std::uint8_t* below = logo.data() + RowOffset[sy];
        std::uint8_t* lower = frame.data() + RowOffset[99 + y] + 160;
        // The upper half climbs from row 98 and the lower descends from
        // row 99, so the upper one's last row (y = 99) would be row -1,
        // above the picture: it is not drawn.
        if (y <= 98) {
            std::uint8_t* upper = frame.data() + RowOffset[98 - y] + 160;
            for (int x = 0; x < columns; ++x) {
                const std::uint16_t sx = source[x];
                upper[x] = above[sx];
                upper[-1 - x] = above[319 - sx];
            }
        }
        for (int x = 0; x < columns; ++x) {
            const std::uint16_t sx = source[x];
            lower[x] = below[sx];
            lower[-1 - x] = below[319 - sx];
        }
    }
}

void BuildLogoRingWave(std::int32_t a, std::int32_t b) { BuildRingWave(a, b); }

void DrawLogoRings(Page& frame, const Page& angles, const Page& distances, const Page& texture, std::uint8_t shift,
               std::uint8_t turn, std::uint8_t waveTurn)
{
    // The distance picks the texture row, the angle the column; the carry
    // of angle + turn moves on to the row. The wave depends on the angle
    // alone, so each angle gets one texel offset, the wave's row in the high
    // byte: adding distance * 256 in 16 bits wraps the row and leaves the
    // column. Every pixel reads only its own byte of frame, so the order of
    // the writes does not change the picture.
    const auto base = static_cast<std::uint16_t>(256 * shift + turn);
    std::uint16_t angleBase[256];
    for (int u = 0; u < 256; ++u) {
        const auto wave = static_cast<std::uint8_t>(WaveTable[static_cast<std::uint8_t>(u + waveTurn)]);
        angleBase[u] = static_cast<std::uint16_t>(256 * wave + u + base);
    }
    const std::uint8_t* angle = angles.data();
    const std::uint8_t* distance = distances.data();
    const std::uint8_t* texels = texture.data();
    std::uint8_t* out = frame.data();
    for (std::uint32_t o = 1; o < PictureBytes; ++o) {
        if (out[o] != 0) continue;
        out[o] = texels[static_cast<std::uint16_t>(angleBase[angle[o]] + 256 * distance[o])];
    }
}

void LogoZoomFrame()
{
    FillPage(*PageD, 0);

    const std::int16_t add = LogoFadeAdd(Ticks());
    if (add > 0) {
        SetPaletteAdded(SavedPalette, static_cast<std::uint16_t>(add), 0, 255);
    } else {
        const std::uint32_t cosTicks = Ticks();
        const std::uint32_t sinTicks = Ticks();
        SetPaletteScaled(SavedPalette, LogoBreathingScale(cosTicks, sinTicks), 0, 255);
    }

    const std::int32_t width = LogoZoomWidth(Ticks());
    const std::uint8_t firstRow = MusicRow();
    const std::uint8_t secondRow = MusicRow();
    ZoomLogo(*PageC, *PageD, LogoZoomStep(width, firstRow, secondRow));

    const std::int32_t a = LogoWaveA(Ticks());
    const std::int32_t b = LogoWaveB(Ticks());
    BuildLogoRingWave(a, b);

    const std::uint8_t shift = LogoRingShift(Ticks());
    const std::uint8_t turn = LogoRingTurn(Ticks());
    const std::uint8_t waveTurn = LogoWaveTurn(Ticks());
    DrawLogoRings(*PageD, *PageA, *PageB, *TexPage, shift, turn, waveTurn);

    CopyPage(*PageD, Screen);
}

void LogoZoom(std::int16_t endPosition)
{
    SetTimerRate(40);
    SetTicks(0);
    RunFrames("logo zoom", endPosition, LogoZoomFrame);
}
