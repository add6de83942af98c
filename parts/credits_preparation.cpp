// The credits' preparation: the font, the blue ramp, the relief from
// smoothed block noise, the light spot and the distance map, made once for
// all three runs.
#include "engine/radial_textures.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "parts/credits.h"
#include "parts/run_data.h"
#include "platform/program_settings.h"
#include "platform/system.h"

namespace {

// A 160 x 100 grid of 2 x 2 blocks of 0, 5, ... 55, drawn column by column.
void DrawBlockNoise(Page& page)
{
    for (int x = 0; x <= 159; ++x) {
        for (int y = 0; y <= 99; ++y) {
            const auto value = static_cast<std::uint8_t>(5 * Random(12));
            const int o = 640 * y + 2 * x;
            for (int corner : {0, 1, 320, 321}) page[static_cast<std::uint16_t>(o + corner)] = value;
        }
    }
}

// The horizontal slope of the smoothed noise around 128; the border rows
// and columns of the relief keep what they held.
void DrawRelief(const Page& noise, Page& relief)
{
    for (int x = 1; x <= 318; ++x) {
        for (int y = 1; y <= 198; ++y) {
            const int o = 320 * y + x;
            relief[static_cast<std::uint16_t>(o)] = static_cast<std::uint8_t>(
                noise[static_cast<std::uint16_t>(o - 1)] + 128 - noise[static_cast<std::uint16_t>(o + 1)]);
        }
    }
}

}  // namespace

void PrepareCredits()
{
    LoadPcx(TempDir + "font2.pcx", *PageB);
    RampBlue(0);

    DrawBlockNoise(*PageD);
    // The first swap leaves the 2 x 2 blocks as they are; the second swaps
    // the smoothed pairs.
    for (int pass = 0; pass < 2; ++pass) {
        SwapBytePairs(*PageD, *PageD);
        BlurPage8(*PageD);
    }
    DrawRelief(*PageD, *PageC);

    MakeSpotTexture(*TexPage, 0, 0);
    PullPage(Table4, *PageD, PictureBytes);
    CarryTicks = 0;
}
