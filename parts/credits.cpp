#include "parts/credits.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>

#include "engine/texture.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "parts/frame_loop.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "platform/timer.h"

std::uint32_t CarryTicks;

namespace {

constexpr std::uint8_t CreditInk = 127;
// Full brightness is 63 / 64 of the saved palette.
constexpr std::uint16_t SteadyScale = 63;

constexpr CreditLine SetOne[] = {
    {"JDruK77", 106, 10}, {"VIRTUAL", 52, 60}, {"MULTI", 52, 80}, {"og", 61, 100}, {"MEDIA", 52, 120},
};
constexpr CreditLine SetTwo[] = {
    {"ZAZA77", 106, 10},      {"THE ULTIMATE", 52, 60}, {"32VARE elite", 52, 80},
    {" multimedia", 52, 100}, {"   coder", 56, 120},
};
constexpr CreditLine SetThree[] = {
    {"QUEL32", 106, 10},    {" the 32vare", 52, 60}, {"pcx and mcga", 52, 80},
    {"   master", 52, 100}, {" ai ai ai", 56, 120},
};

std::uint32_t CarriedTicks()
{
    return Ticks() + CarryTicks;
}

}  // namespace

std::uint8_t RingPhase(std::uint32_t carried)
{
    // Falls by one every 4 ticks and wraps from 0 to 255. The ripple cosine repeats every 32
    // steps, a divisor of 256, so the wrap causes no jump.
    return static_cast<std::uint8_t>(255 - carried / 4);
}

std::int32_t LightU(std::uint32_t carried)
{
    return Round(40 * std::cos(Pi * carried / 128)) - 160;
}

std::int32_t LightV(std::uint32_t carried)
{
    return Round(40 * std::sin(Pi * carried / 128)) + 100;
}

std::int16_t CreditsFadeAdd(std::uint32_t t)
{
    // Gives 63 at tick 0, 1 at tick 31 and -1 at tick 32, where the frame changes to the steady
    // palette.
    return static_cast<std::int16_t>(63 - 2 * t);
}

std::int16_t SwayX(std::uint32_t t)
{
    return static_cast<std::int16_t>(Round(30 * std::sin(Pi * t / 60)));
}

std::int16_t SwayY(std::uint32_t t)
{
    return static_cast<std::int16_t>(Round(30 * std::cos(Pi * t / 55)));
}

namespace {

// cos(pi n / 16) for every n = phase + i the ripples can ask for, made once
// in extended precision from the same expression: the same values as
// evaluating it per frame, without 256 calls a frame.
constexpr int RippleAngles = 255 + 255 + 1;

const long double* RippleCosines()
{
    // Filled on the first call and kept for the rest of the program.
    static const auto cosines = [] {
        std::array<long double, RippleAngles> c{};
        for (int n = 0; n < RippleAngles; ++n) c[static_cast<std::size_t>(n)] = std::cos(Pi * n / 16);
        return c;
    }();
    return cosines.data();
}

// The amplitude i / 6 + 6 of every distance i, made once the same way.
const long double* RippleAmplitudes()
{
    static const auto amplitudes = [] {
        std::array<long double, 256> a{};
        for (int i = 0; i < 256; ++i) a[static_cast<std::size_t>(i)] = static_cast<long double>(i) / 6 + 6;
        return a;
    }();
    return amplitudes.data();
}

}  // namespace

void BuildRipples(std::uint8_t phase)
{
    // The ripples of a phase are made the first time it comes and kept: the
    // frames pass each phase several times, and the three runs pass them all
    // again.
    static std::array<std::array<std::int8_t, 256>, 256> kept;
    static std::bitset<256> made;
    std::array<std::int8_t, 256>& ripples = kept[phase];
    if (!made[phase]) {
        const long double* cosines = RippleCosines();
        const long double* amplitudes = RippleAmplitudes();
        for (int i = 0; i < 256; ++i) {
            const std::int32_t ripple = RoundProduct(cosines[phase + i], amplitudes[i]);
            ripples[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(static_cast<std::uint8_t>(ripple + 32));
        }
        made[phase] = true;
    }
    std::copy(ripples.begin(), ripples.end(), WaveTable);
}

std::span<const CreditLine> CreditLines(std::uint8_t textSet)
{
    switch (textSet) {
    case 1:
        return SetOne;
    case 2:
        return SetTwo;
    case 3:
        return SetThree;
    default:
        return {};
    }
}

void CreditsFrame(std::uint8_t textSet)
{
    // The lit relief writes every offset of the picture from the fifth on,
    // so of the fill with 0 only the first four bytes remain.
    std::fill_n(PageA->data(), FirstLitOffset, std::uint8_t{0});

    BuildRipples(RingPhase(CarriedTicks()));
    const std::int32_t u = LightU(CarriedTicks());
    const std::int32_t v = LightV(CarriedTicks());
    LightRelief(*PageA, *PageC, *PageD, *TexPage, u, v);

    const std::int16_t add = CreditsFadeAdd(Ticks());
    if (add > 0) {
        SetPaletteAdded(SavedPalette, static_cast<std::uint16_t>(add), 0, 255);
    } else {
        // A saved component of 63 is shown as 63 * 63 / 64 = 62.
        SetPaletteScaled(SavedPalette, SteadyScale, 0, 255);
    }

    const std::int16_t dx = SwayX(Ticks());
    const std::int16_t dy = SwayY(Ticks());
    // One offset serves all lines, so the block sways as a whole.
    for (const CreditLine& line : CreditLines(textSet)) {
        DrawText(line.text, static_cast<std::int16_t>(line.x + dx), static_cast<std::int16_t>(line.y + dy), *PageB,
                 *PageA, CreditInk);
    }

    // Blurring after the text is drawn softens the letters together with the relief.
    BlurPage8(*PageA);
    CopyPage(*PageA, Screen);
}

void Credits(std::int16_t endPosition, std::uint8_t textSet)
{
    SetTimerRate(90);
    SetTicks(0);
    // Taken before the first frame, which overwrites the display palette with the brightened one.
    ReadPalette(SavedPalette);
    RunFrames("credits", endPosition, [textSet] { CreditsFrame(textSet); });
    // Replaces the earlier count rather than adding to it; the next run's ripples and light start
    // from this value.
    CarryTicks = Ticks();
}
