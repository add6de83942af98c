// The logo zoom's preparation: the logo page, the two maps, the ring texture
// and the palette, made once for all three runs.
#include <cmath>

#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "parts/logo_zoom.h"
#include "parts/run_data.h"
#include "platform/system.h"

namespace {

constexpr std::uint8_t LogoInk = 127;
// The glow moves from 1 .. 127 up to 129 .. 255, into the blue ramp.
constexpr std::uint8_t BlueRampBase = 128;
constexpr int LastShiftedOffset = 60999;

}  // namespace

void PrepareLogoZoom()
{
    FillPage(*PageC, 0);
    DrawText("LUMINA K77", 65, 90, *PageD, *PageC, LogoInk);
    BlurPage8(*PageC);
    PullPage(Table1, *PageA, PictureBytes);
    PullPage(Table2, *PageB, PictureBytes);

    Page& logo = *PageC;
    for (int o = LastShiftedOffset; o >= 1; --o) {
        const auto offset = static_cast<std::uint16_t>(o);
        if (logo[offset] != 0) logo[offset] = static_cast<std::uint8_t>(logo[offset] + BlueRampBase);
    }

    // One brightness a row, dark at rows 0 and 255, brightest at 128, with
    // a little noise.
    Page& rings = *TexPage;
    for (int y = 0; y <= 255; ++y) {
        const auto v = static_cast<std::uint8_t>(Round(120 * std::sin(Pi * y / 255)));
        for (int x = 0; x <= 255; ++x) {
            rings[static_cast<std::uint16_t>(256 * y + x)] = static_cast<std::uint8_t>(v + Random(3) + 3);
        }
    }

    RampWarm(0);
    RampBlue(BlueRampBase);
    ReadPalette(SavedPalette);
}
