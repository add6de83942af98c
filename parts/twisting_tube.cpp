/*
 * Turns the tick count into a flight through a textured tube. The set-up fills the source pages,
 * the ring circle and the saved palette; each frame then derives angles, a slide and a ring step
 * from the ticks. Sway, circle and matrix give the projected points, drawn as texture into PageD
 * and fog into PageC, whose difference goes to the Screen. Results pass through the Twist globals,
 * so the sway and the matrix must be made before the projection.
 */
#include "parts/twisting_tube.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "gfx/real_math.h"
#include "parts/frame_loop.h"
#include "parts/glyph_mask.h"
#include "parts/run_data.h"
#include "platform/display.h"
#include "platform/program_settings.h"
#include "platform/timer.h"
#include "sound/music.h"

std::int16_t TwistCircle[RingCircleEntries];
std::int16_t TwistSway[TubeRings];
TubeMatrix TwistMatrix;
TubeVertex TwistPoints[TwistSegments][TubeRings];

namespace {

// The ring step the sway was last made for, none before the first frame.
std::optional<std::uint32_t> SwayStep;

constexpr std::int16_t RingSpacing = 800;
// Rings 0 .. 3 lie at or behind the viewer.
constexpr int RingsBehind = 4;
constexpr int SegmentAngle = RingCircleEntries / TwistSegments;
constexpr int QuarterCircle = RingCircleEntries / 4;
// Full brightness less one at the first row of a pattern.
constexpr std::uint16_t TopScale = 63;
// The additive drawer does not use its colour.
constexpr std::uint8_t NameColour = 46;

}  // namespace

// The cast keeps the low 16 bits, so the roll is back at 0 after 8192 ticks.
std::uint16_t TwistRoll(std::uint32_t t)
{
    return static_cast<std::uint16_t>(8 * t);
}

std::uint16_t TwistTilt(std::uint32_t t)
{
    return static_cast<std::uint16_t>(RoundCosine(512, t, 256));
}

std::uint16_t TwistTumble(std::uint32_t t)
{
    return static_cast<std::uint16_t>(RoundSine(900, t, 512));
}

// At t = 250, 4 t = 1000 gives slide 200 and ring step 1. When the slide falls from 796 to 0 the
// step q rises by one: ring n + 1 takes over from ring n with the same sway phase, as (n + 1) - (q
// + 1) = n - q.
std::int16_t TwistSlide(std::uint32_t t)
{
    return static_cast<std::int16_t>(4 * t % RingSpacing);
}

std::uint32_t TwistRingStep(std::uint32_t t)
{
    return 4 * t / RingSpacing;
}

void ProjectTwistingTube(std::int16_t slide)
{
    // The points' coordinates in the order of TwistPoints, projected
    // together.
    constexpr int Points = TwistSegments * TubeRings;
    std::int16_t x[Points], y[Points], z[Points];
    for (int m = 0; m < TwistSegments; ++m) {
        for (int n = 0; n < TubeRings; ++n) {
            // Must match the order in which ProjectTubePoints fills its rows, segment by segment.
            const int i = TubeRings * m + n;
            x[i] = static_cast<std::int16_t>(TwistSway[n] + TwistCircle[(SegmentAngle * m) % RingCircleEntries]);
            // A quarter circle ahead, the sine table gives the cosine; segment 31 needs the wrap,
            // 248 + 64 = 312 becoming entry 56.
            y[i] = TwistCircle[(SegmentAngle * m + QuarterCircle) % RingCircleEntries];
            z[i] = static_cast<std::int16_t>((n - RingsBehind) * RingSpacing + slide);
        }
    }
    ProjectTubePoints(x, y, z, Points, TwistMatrix, TwistPoints);
}

void SetUpTwistingTube()
{
    // An empty step differs from every q, so the first frame builds the sway.
    SwayStep.reset();
    std::fill(Screen, Screen + ScreenBytes, 0);
    SetTimerRate(10);
    SetTicks(0);
    PullPage(Table7, *TexPage, PageBytes);
    LoadPcx(TempDir + "font2.pcx", *PageB);
    MakeGlyphMask(*PageB);
    RampBlue(0);
    BuildRingCircle(TwistCircle);
    // Read after the ramp is set, as each frame scales this copy and the dimming does not build
    // up.
    ReadPalette(SavedPalette);
}

void TwistingTubeFrame()
{
    // Row 0 gives scale 63, row 20 gives 43.
    SetPaletteScaled(SavedPalette, static_cast<std::uint16_t>(TopScale - MusicRow()), 0, 255);
    FillPage(*PageD, 0);
    // Fog left from the last frame would be subtracted again.
    FillPage(*PageC, 0);

    const std::uint16_t a1 = TwistRoll(Ticks());
    const std::uint16_t a3 = TwistTumble(Ticks());
    const std::uint16_t a2 = TwistTilt(Ticks());
    const std::int16_t slide = TwistSlide(Ticks());
    const std::uint32_t q = TwistRingStep(Ticks());

    // The sway changes only with the ring step, every 200 ticks.
    if (SwayStep != q) {
        BuildTubeSway(q, TwistSway);
        SwayStep = q;
    }
    TwistMatrix = MakeTubeMatrix(a1, a2, a3);
    ProjectTwistingTube(slide);
    DrawTubeTexturedAndFog(TwistPoints, TwistSegments, *TexPage, *PageD, *PageC);
    // Added after the tube's quads, which would otherwise cover it, and before the composite reads
    // PageD.
    DrawTextAdd("LuMiNa K77", 140, 180, *PageB, *PageD, NameColour);
    CompositeTube(*PageD, *PageC, Screen);
}

void TwistingTube(std::int16_t endPosition)
{
    SetUpTwistingTube();
    RunFrames("twisting tube", endPosition, TwistingTubeFrame);
}
