#include "parts/bump_object.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_settings.h"
#include "engine/face_order.h"
#include "engine/object_file.h"
#include "engine/radial_textures.h"
#include "engine/scene_build.h"
#include "engine/scene_render.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "parts/beat_flash.h"
#include "parts/frame_loop.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "sound/music.h"

namespace {

constexpr std::uint8_t ObjectType = 4;  // the texture stays fixed on the object
constexpr std::int16_t CentreX = 160, CentreY = 100;

}  // namespace

std::int32_t LightColumn(std::uint32_t t) { return 128 - Round(140 * std::sin(Pi * t / 428)); }

std::int32_t LightRow(std::uint32_t t) { return 128 - Round(140 * std::cos(Pi * t / 400)); }

std::int32_t SwingP(std::uint32_t t) { return Round(340 * std::cos(Pi * t / 256)); }

std::int32_t SwingQ(std::uint32_t t) { return Round(340 * std::cos(Pi * t / 412)); }

std::int16_t ObjectDepth(std::uint32_t t) { return static_cast<std::int16_t>(Round(20 * std::sin(Pi * t / 128)) - 50); }

void BumpLight(Page& lit, const Page& relief, const Page& light, std::int32_t column, std::int32_t row)
{
    const auto shift = static_cast<std::uint16_t>(256 * row + column);
    for (std::uint32_t o = 65535; o >= 1; --o) {
        const auto at = static_cast<std::uint16_t>(o);
        const auto dx = static_cast<std::uint8_t>(relief[static_cast<std::uint16_t>(at - 1)] -
                                                  relief[static_cast<std::uint16_t>(at + 1)]);
        const auto dy = static_cast<std::uint8_t>(relief[static_cast<std::uint16_t>(at - 256)] -
                                                  relief[static_cast<std::uint16_t>(at + 256)]);
        lit[at] = light[static_cast<std::uint16_t>(256 * dy + dx + shift + at)];
    }
}

void PrepareBumpObject()
{
    SetTicks(0);
    SetTimerRate(80);
    PullPage(Table12, *PageC, PageBytes);
    // A bright disc with a dark ring at radius 128.
    MakeRadialTexture(*TexPage, 0, 40, 1);
    RampRed(0);
    BlurTexture(*TexPage);
    ReadPalette(SavedPalette);
    ShowPositive = false;
    ShowNegative = true;
    DepthNearLimit = -50;
    FillPage(*PageB, 0);
    std::fill_n(Screen, PictureBytes, std::uint8_t{0});
}

void BumpObjectFrame()
{
    SetPaletteAdded(SavedPalette, BeatFlashAdd(MusicRow()), 0, 255);

    const std::int32_t column = LightColumn(Ticks());
    const std::int32_t row = LightRow(Ticks());
    BumpLight(*PageD, *PageC, *TexPage, column, row);

    const std::uint32_t m = Ticks() & 0xFFFF;
    const std::int32_t p = SwingP(Ticks());
    const std::int32_t q = SwingQ(Ticks());
    ClearScene();
    const std::int16_t z = ObjectDepth(Ticks());
    ADDOBJECT(Ball, static_cast<std::uint16_t>(16 * q), static_cast<std::uint16_t>(16 * p),
              static_cast<std::uint16_t>(128 * m), 0, CentreX, CentreY, z, ObjectType, PageD, PageB);
    SortFaces();
    RenderScene();

    BlurPageInto(*PageB, Screen);
}

void BumpObject(std::int16_t endPosition)
{
    PrepareBumpObject();
    RunFrames("3d object", endPosition, BumpObjectFrame, EndRule::SongWrapped);
    FreeObject(Ball);
}
