#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "gfx/real_math.h"
#include "parts/logo_zoom.h"
#include "parts/ring_wave.h"
#include "parts/run_data.h"
#include "parts/sector_tunnel.h"

namespace {

// The entry as the formula reads, its sines evaluated on the spot.
std::int8_t WaveByFormula(std::int32_t a, std::int32_t b, int k)
{
    const long double v = -std::fabs(a * std::cos(Pi * k / 64) + 3) - std::fabs(b * std::sin(Pi * k / 32)) -
        std::fabs(2 * std::sin(Pi * k / 16));
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(Round(v)));
}

// Every shape the two parts' frames can ask for: the logo zoom's a = 2 .. 12
// and b = 1 .. 5, the sector tunnel's a = 1 .. 11 and b = 0 .. 8; each made
// on its first use and given again after, in between other shapes.
TEST(RingWave, EveryShapeOfBothPartsMatchesTheFormulaAtEveryAngle)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int32_t a = 0; a <= 12; ++a) {
            for (std::int32_t b = 0; b <= 8; ++b) {
                BuildRingWave(a, b);
                for (int k = 0; k < 256; ++k) {
                    ASSERT_EQ(WaveTable[k], WaveByFormula(a, b, k))
                        << a << ", " << b << " at " << k << " pass " << pass;
                }
            }
        }
    }
}

TEST(RingWave, ShapesBeyondThePartsComeFromTheFormula)
{
    const struct {
        std::int32_t a, b;
    } shapes[] = {{-1, 0}, {13, 3}, {5, 9}, {40, -7}};
    for (const auto& s : shapes) {
        BuildRingWave(s.a, s.b);
        for (int k = 0; k < 256; ++k) ASSERT_EQ(WaveTable[k], WaveByFormula(s.a, s.b, k)) << s.a << ", " << s.b;
    }
}

TEST(RingWave, BothPartsBuildTheSharedWave)
{
    const struct {
        std::int32_t a, b;
    } shapes[] = {{2, 1}, {12, 5}, {7, 3}};
    for (const auto& s : shapes) {
        BuildLogoRingWave(s.a, s.b);
        for (int k = 0; k < 256; ++k) ASSERT_EQ(WaveTable[k], WaveByFormula(s.a, s.b, k)) << s.a << ", " << s.b;
        BuildSectorWave(s.b, s.a);
        for (int k = 0; k < 256; ++k) ASSERT_EQ(WaveTable[k], WaveByFormula(s.b, s.a, k)) << s.b << ", " << s.a;
    }
}

}  // namespace
