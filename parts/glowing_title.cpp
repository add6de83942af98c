#include "parts/glowing_title.h"

#include <cmath>
#include <cstring>

#include "gfx/byte_ranges.h"
#include "gfx/font.h"
#include "gfx/page.h"
#include "gfx/pages.h"
#include "gfx/real_math.h"
#include "parts/frame_loop.h"
#include "platform/system.h"
#include "sound/music.h"

namespace {

constexpr std::uint8_t TitleInk = 127;

}  // namespace

void CopyShifted(const std::uint8_t* page, std::uint8_t* screen, std::uint16_t m)
{
    const int last = static_cast<int>(PictureBytes) - 1 - m;
    if (last < 1) return;
    const auto count = static_cast<std::size_t>(last);
    // Apart, the walk is a plain copy; over one buffer it reads bytes it
    // has already written, which only the walk itself gives.
    if (!RangesOverlap(screen + 1, count, page + 1 + m, count)) {
        std::memcpy(screen + 1, page + 1 + m, count);
        return;
    }
    for (int o = last; o >= 1; --o) screen[o] = page[o + m];
}

void GlowingTitleFrame()
{
    FillPage(*PageC, 0);
    const auto dx = static_cast<std::int16_t>(Round(30 * std::sin(Pi * Ticks() / 60)));
    const auto dy = static_cast<std::int16_t>(Round(30 * std::cos(Pi * Ticks() / 55)));
    DrawText("INTRO", 106 + dx, 10 + dy, *PageD, PageC->data(), TitleInk);
    DrawText("K77k", 115 + dx, 170 + dy, *PageD, PageC->data(), TitleInk);

    // Bit 3 of a steady row is 0 on rows 0-7, 16-23, ...: there, from the
    // second order on, the two lines trade places.
    const std::uint8_t first = MusicRow();
    const std::uint8_t second = MusicRow();
    if ((first & 0xF8) == (second & 0xF0) && MusicOrder() > 0) {
        DrawText("  KALVERN", 61 + dx, 100 + dy, *PageD, PageC->data(), TitleInk);
        DrawText("GRAVOSPLINE 32", 43 + dx, 80 + dy, *PageD, PageC->data(), TitleInk);
    } else {
        DrawText("  KALVERN", 61 + dx, 80 + dy, *PageD, PageC->data(), TitleInk);
        DrawText("GRAVOSPLINE", 61 + dx, 100 + dy, *PageD, PageC->data(), TitleInk);
    }
    BlurPage8(*PageC);

    const std::uint32_t rows = Random(4);
    const std::uint16_t m = static_cast<std::uint16_t>(320 * rows + Random(3));
    CopyShifted(PageC->data(), Screen, m);
}

void GlowingTitle(std::int16_t endPosition)
{
    SetTimerRate(80);
    SetTicks(0);
    RunFrames("glowing title", endPosition, GlowingTitleFrame);
}
