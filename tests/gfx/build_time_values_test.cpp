// The tables made at build time hold exactly what the formulas give on this
// machine, for every input they cover.
#include "gfx/build_time_values.h"

#include <bit>
#include <cmath>

#include <gtest/gtest.h>

#include "gfx/real_math.h"

namespace {

TEST(BuildTimeValues, FiveCosineIsTheExtendedFormulaAtEveryTick)
{
    // Past the span it is evaluated: a few thousand ticks beyond check the seam.
    for (std::uint32_t t = 0; t < FiveCosineSpan + 4096; ++t) {
        ASSERT_EQ(RoundFiveCosine(t), Round(5 * std::cos(Pi * t / 63))) << t;
    }
}

TEST(BuildTimeValues, FiveCosineTiesComeOutAsTheExtendedPrecisionRoundsThem)
{
    // At the ties 5 cos is within a few units of the last place of +-2.5,
    // so the table holds both neighbours of the tie somewhere in its span.
    int roundedUp = 0, roundedDown = 0;
    for (std::uint32_t t = 21; t < FiveCosineSpan; t += 126) {
        const int value = RoundFiveCosine(t);
        ASSERT_TRUE(value == 2 || value == 3) << t;
        (value == 3 ? roundedUp : roundedDown) += 1;
    }
    EXPECT_GT(roundedUp, 0);
    EXPECT_GT(roundedDown, 0);
}

TEST(BuildTimeValues, SineStepsAreTheSinglesOfTheExtendedSineBitForBit)
{
    for (int i = 0; i < SineStepCount; ++i) {
        const float expected = static_cast<float>(std::sin(static_cast<long double>(i) * Pi / 1024.0L));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(SineSteps[i]), std::bit_cast<std::uint32_t>(expected)) << i;
    }
}

TEST(BuildTimeValues, BreathFactorsAreTheExtendedSumsOfTheEvenSineSteps)
{
    for (int j = 0; j < BreathFactorCount; ++j) {
        ASSERT_EQ(BreathFactors[j], 1.5L + static_cast<long double>(SineSteps[2 * j]) / 2) << j;
    }
}

}  // namespace
