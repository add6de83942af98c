// The one random generator and the time-of-day seed.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::vector<std::uint32_t> Draws(std::uint32_t seed, std::uint32_t n, int count)
{
    Randomize(seed);
    std::vector<std::uint32_t> draws;
    for (int i = 0; i < count; ++i) draws.push_back(Random(n));
    return draws;
}

TEST(RandomTest, ASeedGivesTheSameNumbersEveryTime)
{
    EXPECT_EQ(Draws(1, 1000, 50), Draws(1, 1000, 50));
    EXPECT_NE(Draws(1, 1000, 50), Draws(2, 1000, 50));
}

TEST(RandomTest, NumbersAreUniformBelowTheLimit)
{
    Randomize(12345);
    std::array<int, 7> counts{};
    for (int i = 0; i < 70000; ++i) {
        const std::uint32_t value = Random(7);
        ASSERT_LT(value, 7u);
        ++counts[value];
    }
    for (int count : counts) EXPECT_NEAR(count, 10000, 500);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random(1), 0u);
    bool sawTop = false;
    for (int i = 0; i < 1000; ++i) sawTop = sawTop || Random(4000000000u) >= 3900000000u;
    EXPECT_TRUE(sawTop) << "large limits reach their top";
}

TEST(TimeOfDayTest, SeedIsHundredthsOfASecondSinceMidnight)
{
    EXPECT_LT(TimeOfDaySeed(), 24u * 3600 * 100);
}

}  // namespace
