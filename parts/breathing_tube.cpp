#include "parts/breathing_tube.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/build_time_values.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "parts/frame_loop.h"
#include "parts/run_data.h"
#include "parts/twisting_tube.h"
#include "platform/display.h"
#include "platform/timer.h"
#include "sound/music.h"

// Entry 6 holds control bytes and two bytes above 127; the font drawer
// places their glyph boxes by its usual rule.
const std::string_view RowTexts[RowTextCount] = {
    "cnf.ypwlk",
    "560417093",
    "cjgdpr838",
    "t51907346m",
    "n8420gs125o",
    "zxpx05uaz",
    "\x29\x9A\x17\x36\x55\x5F\x1B\x14\x28\x80\x2F\x12",
    "ZazA77",
    "DruK77",
    "TxVo32",
    "ZazA77",
};

std::int16_t BreathCircle[RingCircleEntries];
std::int16_t BreathSway[TubeRings];
TubeMatrix BreathMatrix;
TubeVertex BreathPoints[BreathSegments][TubeRings];

namespace {

// The ring step the sway was last made for, none before the first frame.
std::optional<std::uint32_t> SwayStep;

constexpr std::int16_t RingSpacing = 600;
// Rings 0 .. 3 lie at or behind the viewer.
constexpr int RingsBehind = 4;
constexpr int SegmentAngle = RingCircleEntries / BreathSegments;
constexpr int QuarterCircle = RingCircleEntries / 4;
// How far along the tube the breathing of x and of y moves on per ring.
constexpr std::uint32_t RingPhaseX = 15;
constexpr std::uint32_t RingPhaseY = 25;
constexpr std::uint32_t SegmentPhase = 4;
constexpr long double RowsPerText = 6.4L;
constexpr std::int16_t TextColumn = 0;
constexpr std::int16_t TextRow = 180;
// The additive drawer does not use its colour.
constexpr std::uint8_t TextColour = 46;

}  // namespace

std::uint16_t BreathRoll(std::uint32_t t)
{
    return static_cast<std::uint16_t>(32 * t);
}

std::uint16_t BreathTilt(std::uint32_t t)
{
    return static_cast<std::uint16_t>(RoundCosine(3512, t, 2024));
}

std::int16_t BreathSlide(std::uint32_t t)
{
    return static_cast<std::int16_t>(4 * t % RingSpacing);
}

std::uint32_t BreathRingStep(std::uint32_t t)
{
    return 4 * t / RingSpacing;
}

std::uint16_t BreathBrightness(std::uint8_t row)
{
    return static_cast<std::uint16_t>(63 - 2 * row / 3);
}

int RowTextIndex(std::uint8_t row)
{
    return Round(row / RowsPerText);
}

std::int16_t Breathe(std::int16_t base, std::uint32_t phase)
{
    // 1.5 + SinTable[2 phase rem 2048] / 2, which BreathFactors holds at
    // phase rem 1024 (2048 divides 2^32: the wrap of 2 phase changes nothing).
    // Each factor is 1.5 plus half a single that is 0, above 2^-8 or lost
    // in the extended sum (the sine at pi), so its bits run from 2^0 to
    // 2^-32 at the least: it and its product with a 16-bit base are exact
    // in double and round as the extended product does, without the page's
    // software long double.
    static const std::array<double, BreathFactorCount> factors = [] {
        std::array<double, BreathFactorCount> f{};
        for (int j = 0; j < BreathFactorCount; ++j)
            f[static_cast<std::size_t>(j)] = static_cast<double>(BreathFactors[j]);
        return f;
    }();
    const double factor = factors[phase % BreathFactorCount];
    return static_cast<std::int16_t>(static_cast<std::int32_t>(std::rint(base * factor)));
}

void ProjectBreathingTube(std::int16_t slide)
{
    // The points' coordinates in the order of BreathPoints, projected
    // together.
    constexpr int Points = BreathSegments * TubeRings;
    std::int16_t xs[Points], ys[Points], zs[Points];
    for (int n = TubeRings - 1; n >= 0; --n) {
        const auto z = static_cast<std::int16_t>((n - RingsBehind) * RingSpacing + slide);
        const auto ring = static_cast<std::uint32_t>(n);
        for (int m = BreathSegments - 1; m >= 0; --m) {
            const auto segment = static_cast<std::uint32_t>(m);
            const auto x0 =
                static_cast<std::int16_t>(BreathSway[n] + BreathCircle[(SegmentAngle * m) % RingCircleEntries]);
            const std::int16_t y0 = BreathCircle[(SegmentAngle * m + QuarterCircle) % RingCircleEntries];
            const std::int16_t x = Breathe(x0, SegmentPhase * segment + RingPhaseX * ring + Ticks());
            const std::int16_t y = Breathe(y0, SegmentPhase * segment + RingPhaseY * ring + Ticks());
            const int i = TubeRings * m + n;
            xs[i] = x;
            ys[i] = y;
            zs[i] = z;
        }
    }
    ProjectTubePoints(xs, ys, zs, Points, BreathMatrix, BreathPoints);
}

void SetUpBreathingTube()
{
    SwayStep.reset();
    std::fill(Screen, Screen + ScreenBytes, 0);
    SetTimerRate(20);
    SetTicks(0);
    PullPage(Table7, *TexPage, PageBytes);
    RampGreen(0);
    BuildRingCircle(BreathCircle);
    ReadPalette(SavedPalette);
}

void BreathingTubeFrame()
{
    SetPaletteScaled(SavedPalette, BreathBrightness(MusicRow()), 0, 255);
    FillPage(*PageD, 0);
    FillPage(*PageC, 0);

    const std::uint16_t a1 = BreathRoll(Ticks());
    // The same slight tumble as the twisting tube's.
    const std::uint16_t a3 = TwistTumble(Ticks());
    const std::uint16_t a2 = BreathTilt(Ticks());
    const std::int16_t slide = BreathSlide(Ticks());
    const std::uint32_t q = BreathRingStep(Ticks());

    // The sway changes only with the ring step, every 150 ticks.
    if (SwayStep != q) {
        BuildTubeSway(q, BreathSway);
        SwayStep = q;
    }
    BreathMatrix = MakeTubeMatrix(a1, a2, a3);
    ProjectBreathingTube(slide);
    DrawTubeTexturedAndFog(BreathPoints, BreathSegments, *TexPage, *PageD, *PageC);
    DrawTextAdd(RowTexts[RowTextIndex(MusicRow())], TextColumn, TextRow, *PageB, *PageD, TextColour);
    CompositeTube(*PageD, *PageC, Screen);
}

void BreathingTube(std::int16_t endPosition)
{
    SetUpBreathingTube();
    RunFrames("breathing tube", endPosition, BreathingTubeFrame);
}
