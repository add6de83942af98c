// The third effect: a bumpy relief in blue, lit by a spotlight that circles
// left of the centre, with rings of ripples running outward over it, and
// five glowing lines of credits floating on the title's loop. It runs three
// times, once per text set; the preparation runs once before the first run
// and leaves the pages and the spot that every run reads.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "gfx/page.h"

// What the runs count the wave and the light from: 0 after the preparation,
// then the final Ticks of the run before.
extern std::uint32_t CarryTicks;

// PageB: the font image; PageC: the relief; PageD: Table4, the distance
// map; TexPage: the light spot; entries 0 .. 127 of the display: the blue
// ramp; CarryTicks: 0.
void PrepareCredits();

// One run with texts of set 1, 2 or 3 (any other set: no texts), until the
// music passes endPosition; CarryTicks takes the run's Ticks on the way out.
void Credits(std::int16_t endPosition, std::uint8_t textSet);

// One frame into PageA, the Screen and the palette, from Ticks and CarryTicks.
void CreditsFrame(std::uint8_t textSet);

// The frame's values. carried is Ticks + CarryTicks, t is Ticks alone.
// The rings' phase, byte (255 - carried / 4).
std::uint8_t RingPhase(std::uint32_t carried);
// The light's offsets: Round(40 cos(pi carried / 128)) - 160 and
// Round(40 sin(pi carried / 128)) + 100.
std::int32_t LightU(std::uint32_t carried);
std::int32_t LightV(std::uint32_t carried);
// The white fade's add while it is above 0: 63 - 2 t as a signed 16-bit value.
std::int16_t CreditsFadeAdd(std::uint32_t t);
// The texts' sway: Round(30 sin(pi t / 60)) and Round(30 cos(pi t / 55)).
std::int16_t SwayX(std::uint32_t t);
std::int16_t SwayY(std::uint32_t t);

// WaveTable[i] = byte (Round(cos(pi (phase + i) / 16) (i / 6 + 6)) + 32).
void BuildRipples(std::uint8_t phase);

// The first offset that the light writes.
constexpr int FirstLitOffset = 4;

// frame[o] for o = 4 .. 63999: the spot's byte at the texture position that
// the relief three pixels left, the ripple at the pixel's distance and the
// light's offsets give; 0 where that falls outside the texture. Offsets 0 .. 3
// keep their bytes.
void LightRelief(Page& frame, const Page& relief, const Page& distances, const Page& spot, std::int32_t u,
                 std::int32_t v);
// The same one pixel at a time, the form the faster one must match.
void LightReliefScalar(Page& frame, const Page& relief, const Page& distances, const Page& spot, std::int32_t u,
                       std::int32_t v);

// A line of a text set and its pen start before the sway.
struct CreditLine {
    std::string_view text;
    std::int16_t x;
    std::int16_t y;
};
// The five lines of set 1, 2 or 3; empty for any other set.
std::span<const CreditLine> CreditLines(std::uint8_t textSet);
