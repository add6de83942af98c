// The set-up's reciprocals against plain division, for every count a row
// or span can have: the largest differences, the quotients that are just
// whole (where a reciprocal rounded the wrong way would fall one short)
// and the ones just below them, and random ones.
#include "engine/set_up_divisor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The differences d to try for count n, up to most: the ends, and d just
// below, at and just above the multiples of n nearest them.
std::vector<std::uint32_t> Differences(std::uint32_t n, std::uint32_t shift, std::uint32_t most, std::mt19937& random)
{
    std::vector<std::uint32_t> d = {0, 1, 2, most - 1, most};
    // d << shift is a multiple of n where d is a multiple of n over the
    // common factors of 2.
    std::uint32_t step = n;
    for (std::uint32_t s = 0; s < shift && step % 2 == 0; ++s) step /= 2;
    for (std::uint32_t m : {step, 2 * step, most / step * step}) {
        for (std::uint32_t e : {m - 1, m, m + 1}) {
            if (e <= most) d.push_back(e);
        }
    }
    for (int k = 0; k < 4; ++k) d.push_back(static_cast<std::uint32_t>(random() % (most + 1)));
    return d;
}

TEST(SetUpDivisorTest, EveryCountDividesEdgeDifferencesAsDivisionDoes)
{
    std::mt19937 random(7);
    for (std::uint32_t n = 1; n <= 65535; ++n) {
        const Divisor divisor(static_cast<std::uint16_t>(n));
        for (std::uint32_t d : Differences(n, 16, 32768, random))
            ASSERT_EQ(divisor.Edge(d), (d << 16) / n) << "d " << d << " n " << n;
    }
}

TEST(SetUpDivisorTest, EveryCountDividesSpanDifferencesAsDivisionDoes)
{
    std::mt19937 random(8);
    for (std::uint32_t n = 1; n <= 65535; ++n) {
        const Divisor divisor(static_cast<std::uint16_t>(n));
        for (std::uint32_t d : Differences(n, 24, 255, random))
            ASSERT_EQ(divisor.Span(d), (d << 24) / n) << "d " << d << " n " << n;
    }
}

TEST(SetUpDivisorTest, TabledReciprocalsAreTheComputedOnes)
{
    for (int n = 1; n < TabledCounts; ++n)
        ASSERT_EQ(Divisor(static_cast<std::uint16_t>(n)).reciprocal, Reciprocal(static_cast<std::uint32_t>(n)));
}

}  // namespace
