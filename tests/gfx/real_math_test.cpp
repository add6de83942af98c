// Round takes a half to the even neighbour, in extended precision.
#include "gfx/real_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

TEST(RealMath, RoundGoesHalfwayCasesToTheEvenNeighbour)
{
    const struct {
        long double x;
        std::int32_t rounded;
    } cases[] = {
        {0.5L, 0},     {1.5L, 2},       {2.5L, 2},       {-0.5L, 0},       {-1.5L, -2}, {-2.5L, -2},
        {127.5L, 128}, {2.4999999L, 2}, {2.5000001L, 3}, {-127.49L, -127}, {62.5L, 62}, {63.5L, 64},
    };
    for (const auto& c : cases) EXPECT_EQ(Round(c.x), c.rounded) << static_cast<double>(c.x);
}

// The inline rounding gives what the library's lrint gives: on the halves and
// their neighbours one step of the 64-bit mantissa away, on values spread
// over the whole 32-bit range and past it, and on the infinities and NaN.
TEST(RealMath, RoundEqualsTheLibraryRoundingEverywhere)
{
    std::vector<long double> values = {0.0L,
                                       -0.0L,
                                       1e-30L,
                                       -1e-30L,
                                       2147483647.5L,
                                       -2147483648.5L,
                                       4294967296.0L,
                                       -9.3e18L,
                                       1e30L,
                                       std::numeric_limits<long double>::infinity(),
                                       -std::numeric_limits<long double>::infinity(),
                                       std::numeric_limits<long double>::quiet_NaN()};
    for (int n = -600; n <= 600; ++n) {
        const long double half = n + 0.5L;
        values.insert(values.end(), {half, std::nextafter(half, -1e9L), std::nextafter(half, 1e9L), n * 0.1L});
    }
    std::mt19937_64 random(13);
    std::uniform_real_distribution<double> spread(-3e9, 3e9);
    for (int i = 0; i < 100000; ++i) values.push_back(static_cast<long double>(spread(random)) / 7);
    for (const long double x : values) ASSERT_EQ(Round(x), RoundByLibrary(x)) << static_cast<double>(x);
}

// The product's rounding without extended arithmetic gives Round of the
// extended product: on the products the effects' tables take (cosines of
// multiples of pi / 16, / 32, / 42.5 and / 64 times their amplitudes), on
// exact halves and their neighbours, and past the range where the double
// product decides.
TEST(RealMath, RoundProductEqualsRoundingTheExtendedProduct)
{
    std::vector<std::pair<long double, long double>> products;
    for (int n = 0; n < 511; ++n) {
        for (const long double period : {16.0L, 32.0L, 42.5L, 64.0L}) {
            const long double cosine = std::cos(Pi * n / period);
            for (int i = 0; i < 256; ++i) products.emplace_back(cosine, static_cast<long double>(i) / 6 + 6);
            for (int factor = -80; factor <= 80; ++factor) products.emplace_back(factor, cosine);
        }
    }
    for (int n = -600; n <= 600; ++n) {
        const long double half = n + 0.5L;
        for (const long double x : {half, std::nextafter(half, -1e9L), std::nextafter(half, 1e9L)}) {
            products.emplace_back(x, 1.0L);
            products.emplace_back(x / 3, 3.0L);
            products.emplace_back(-x, 1.0L);
        }
    }
    products.emplace_back(1048575.75L, 1.0L);
    products.emplace_back(1048576.5L, 1.0L);
    products.emplace_back(3e9L, 1.0L);
    products.emplace_back(1e30L, -1e-30L);
    products.emplace_back(0.0L, -5.0L);
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> spread(-2e6, 2e6);
    for (int i = 0; i < 100000; ++i) {
        products.emplace_back(static_cast<long double>(spread(random)) / 7, static_cast<long double>(i % 13) / 11);
    }
    for (const auto& [a, b] : products) {
        ASSERT_EQ(RoundProduct(a, b), Round(a * b)) << static_cast<double>(a) << " * " << static_cast<double>(b);
    }
}

TEST(RealMath, PiHasTheExtendedPrecisionValue)
{
    // sin(pi) in extended precision is about 5e-20, far below double's 1e-16.
    EXPECT_LT(std::fabs(std::sin(Pi)), 1e-18L);
}

}  // namespace
