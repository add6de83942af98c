// Round takes a half to the even neighbour, in extended precision.
#include "gfx/real_math.h"

#include <gtest/gtest.h>

namespace {

TEST(RealMath, RoundGoesHalfwayCasesToTheEvenNeighbour)
{
    const struct {
        long double x;
        std::int32_t rounded;
    } cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-0.5L, 0}, {-1.5L, -2}, {-2.5L, -2}, {127.5L, 128},
        {2.4999999L, 2}, {2.5000001L, 3}, {-127.49L, -127}, {62.5L, 62}, {63.5L, 64},
    };
    for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.rounded) << static_cast<double>(c.x);
}

TEST(RealMath, PiHasTheExtendedPrecisionValue)
{
    // sin(pi) in extended precision is about 5e-20, far below double's 1e-16.
    EXPECT_LT(std::fabs(std::sin(Pi)), 1e-18L);
}

}  // namespace
