// Round takes a half to the even neighbour, in extended precision.
#include "gfx/real_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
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

// The form RoundDot must give: the sum in extended precision, left to right.
std::int32_t ExtendedRoundDot(const float* r, std::int16_t x, std::int16_t y, std::int16_t z)
{
    const long double lx = x, ly = y, lz = z;
    return Round(lx * r[0] + ly * r[1] + lz * r[2]);
}

struct DotCase {
    float r[3];
    std::int16_t x, y, z;
};

// The double sum's rounding gives Round of the extended sum: on every half
// that one term makes (ties, which go to the even neighbour), on halves
// that a second term moves by 2^-21 .. 2^-70 (which the double sum loses
// from 2^-38 on), on sums that cancel from beyond 2^20, on sums past 2^31,
// and on rows of random magnitudes from 2^-45 to
// 2^5, subnormal and non-finite entries among them.
TEST(RealMath, RoundDotEqualsRoundingTheExtendedSum)
{
    std::vector<DotCase> cases;
    for (int x = -32768; x <= 32767; ++x) {
        const auto v = static_cast<std::int16_t>(x);
        cases.push_back({{0.5f, 0, 0}, v, 0, 0});
        cases.push_back({{0, -0.5f, 0}, 0, v, 0});
        cases.push_back({{0, 0, 1.5f}, 0, 0, v});
    }
    for (int k = 21; k <= 70; ++k) {
        const float nudge = std::ldexp(1.0f, -k);
        for (const std::int16_t odd : {1, 3, 5, -7, 4095, -32767}) {
            for (const std::int16_t sign : {1, -1}) {
                cases.push_back({{0.5f, nudge, 0}, odd, sign, 0});
                cases.push_back({{0.5f, 0, nudge}, odd, 0, sign});
                cases.push_back({{nudge, 0.25f, 0.25f}, sign, odd, 0});
            }
        }
    }
    // 2^22 in and out again, leaving a half and a little.
    cases.push_back({{128.0f, -128.0f, std::ldexp(1.0f, -40)}, 32767, 32767, 1});
    cases.push_back({{128.0f, -127.99998f, 0.5f}, 32767, 32767, 3});
    cases.push_back({{64.0f, 64.0f, 64.0f}, 32767, 32767, 32767});
    // Past 2^31, where Round keeps the low 32 bits.
    cases.push_back({{131072.0f, 131072.0f, 0.25f}, 32767, 32767, 1});
    cases.push_back({{31.999998f, 0, 0}, -32768, 0, 0});
    cases.push_back({{std::numeric_limits<float>::denorm_min(), 1e-40f, 0.5f}, 32767, -32768, 5});
    cases.push_back({{std::numeric_limits<float>::infinity(), 0, 0}, 1, 0, 0});
    cases.push_back({{0.5f, std::numeric_limits<float>::quiet_NaN(), 0}, 1, 1, 0});
    std::mt19937 random(41);
    std::uniform_int_distribution<int> coordinate(-32768, 32767);
    std::uniform_int_distribution<int> exponent(-45, 5);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    for (int i = 0; i < 300000; ++i) {
        DotCase c{};
        for (float& entry : c.r) entry = std::ldexp(mantissa(random), exponent(random));
        c.x = static_cast<std::int16_t>(coordinate(random));
        c.y = static_cast<std::int16_t>(coordinate(random));
        c.z = static_cast<std::int16_t>(coordinate(random));
        cases.push_back(c);
    }
    for (const DotCase& c : cases) {
        ASSERT_EQ(RoundDot(c.r, c.x, c.y, c.z), ExtendedRoundDot(c.r, c.x, c.y, c.z))
            << c.r[0] << " " << c.r[1] << " " << c.r[2] << " at " << c.x << " " << c.y << " " << c.z;
    }
}

// The motions' sines and cosines rounded in double give Round of the
// extended product: at every t below 2^17 for the amplitudes and periods
// the tubes and the 3d object take; on the ties and near-ties that periods
// of 3, 6 and 63 make; and past the amplitudes and angles where the double
// decides.
TEST(RealMath, RoundSineAndCosineEqualRoundingTheExtendedProduct)
{
    struct Motion {
        std::int32_t a, p;
        std::uint32_t from, to;
    };
    std::vector<Motion> motions;
    for (const auto& [a, p] : std::initializer_list<std::pair<std::int32_t, std::int32_t>>{
             {512, 256}, {900, 512}, {3512, 2024}, {140, 428}, {140, 400}, {340, 256}, {340, 412}, {20, 128}}) {
        motions.push_back({a, p, 0, 1u << 17});
    }
    for (const auto& [a, p] :
         std::initializer_list<std::pair<std::int32_t, std::int32_t>>{{1, 6}, {3, 3}, {5, 63}, {-5, 63}, {4096, 3}}) {
        motions.push_back({a, p, 0, 5000});
    }
    motions.push_back({4097, 256, 0, 5000});
    motions.push_back({-10000, 412, 0, 5000});
    motions.push_back({140, 428, 16384 * 428 - 3000, 16384 * 428 + 3000});
    motions.push_back({5, 63, 16384 * 63 - 3000, 16384 * 63 + 3000});
    motions.push_back({900, 512, 4294967295u - 3000, 4294967295u});
    for (const Motion& m : motions) {
        for (std::uint32_t t = m.from; t < m.to; ++t) {
            ASSERT_EQ(RoundSine(m.a, t, m.p), Round(m.a * std::sin(Pi * t / m.p)))
                << m.a << " sin at " << t << " / " << m.p;
            ASSERT_EQ(RoundCosine(m.a, t, m.p), Round(m.a * std::cos(Pi * t / m.p)))
                << m.a << " cos at " << t << " / " << m.p;
        }
    }
}

TEST(RealMath, PiHasTheExtendedPrecisionValue)
{
    // sin(pi) in extended precision is about 5e-20, far below double's 1e-16.
    EXPECT_LT(std::fabs(std::sin(Pi)), 1e-18L);
}

}  // namespace
