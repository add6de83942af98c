// The program's real arithmetic: extended precision (long double, a 64-bit
// mantissa on this machine) and rounding to the nearest integer with a half
// going to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

// The extended-precision value of pi.
constexpr long double Pi = 3.14159265358979323846264338327950288L;

// Round(x) as a 32-bit integer. lrint rounds in the current mode, and this
// program never leaves the default mode, to-nearest-even; unlike a mode
// switch per call it is cheap enough for the per-pixel table loops.
inline std::int32_t RoundByLibrary(long double x)
{
    return static_cast<std::int32_t>(std::lrint(x));
}

#if defined(__x86_64__) && defined(__GNUC__)
// The one x87 instruction that the C library's lrint of an extended value
// runs (so the same result, out-of-range values included), without the call
// that the per-point and per-frame values would otherwise pay.
inline std::int32_t Round(long double x)
{
    long long rounded;
    asm("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
    return static_cast<std::int32_t>(rounded);
}
#else
inline std::int32_t Round(long double x)
{
    return RoundByLibrary(x);
}
#endif

// The nearest integer to y where y, within 2^-21 of the value it stands
// for, lies far enough from a half to decide that value's nearest integer
// as well; none where the value must be rounded in extended precision.
constexpr double DecidedNearerThan = 0.5 - 1.0 / (1 << 20);
inline std::optional<std::int32_t> NearestIfDecided(double y)
{
    const double nearest = std::rint(y);
    if (std::fabs(y - nearest) < DecidedNearerThan) return static_cast<std::int32_t>(nearest);
    return std::nullopt;
}

// Round(a * b) where the product is small, as the tables made every frame
// take it: the product in double lies within 2^-31 of the extended one
// below 2^20, so it decides the nearest integer unless it falls near a
// half, where the extended product itself is rounded. The same result
// without extended arithmetic where that is done in software (the page's
// long double has a 113-bit mantissa and no hardware).
inline std::int32_t RoundProduct(long double a, long double b)
{
    constexpr double Largest = 1 << 20;
    const double y = static_cast<double>(a) * static_cast<double>(b);
    if (std::fabs(y) < Largest) {
        if (const auto nearest = NearestIfDecided(y)) return *nearest;
    }
    return Round(a * b);
}

// Round(x r[0] + y r[1] + z r[2]) with the sum taken in extended precision,
// left to right, for 16-bit integers and single-precision r, as the
// projections take it. Each product has at most 16 + 24 significant bits
// and is exact in double. With B = |x r[0]| + |y r[1]| + |z r[2]|, the two
// sums in double lie within 2^-52 B of the exact sum and the extended ones
// within 2^-63 B (the page's, 2^-112 B), so for B below 2^20 the double sum
// is under 2^-31 from the extended one and decides the nearest integer
// unless it falls near a half, where the extended sum itself is rounded.
constexpr double RoundDotDecidedBelow = 1 << 20;
inline std::int32_t RoundDot(const float* r, std::int16_t x, std::int16_t y, std::int16_t z)
{
    const double p0 = x * static_cast<double>(r[0]);
    const double p1 = y * static_cast<double>(r[1]);
    const double p2 = z * static_cast<double>(r[2]);
    if (std::fabs(p0) + std::fabs(p1) + std::fabs(p2) < RoundDotDecidedBelow) {
        if (const auto nearest = NearestIfDecided(p0 + p1 + p2)) return *nearest;
    }
    const long double lx = x, ly = y, lz = z;
    return Round(lx * r[0] + ly * r[1] + lz * r[2]);
}

// Round(a sin(Pi t / p)) and Round(a cos(Pi t / p)) with the sine in
// extended precision, as the effects' motions take them from Ticks. For an
// amplitude up to 4096 and t below 16384 p (an angle below 2^16), the angle
// in double lies within 2^-35 of the extended one and so do the two sines,
// both within an ulp of their angle's; the product in double is then under
// 2^-22 from the extended one and decides the nearest integer unless it
// falls near a half, where the extended product itself is rounded.
inline std::int32_t RoundSine(std::int32_t a, std::uint32_t t, std::int32_t p)
{
    if (t < 16384.0 * p && std::abs(a) <= 4096) {
        if (const auto nearest = NearestIfDecided(a * std::sin(static_cast<double>(Pi) * t / p))) return *nearest;
    }
    return Round(a * std::sin(Pi * t / p));
}

inline std::int32_t RoundCosine(std::int32_t a, std::uint32_t t, std::int32_t p)
{
    if (t < 16384.0 * p && std::abs(a) <= 4096) {
        if (const auto nearest = NearestIfDecided(a * std::cos(static_cast<double>(Pi) * t / p))) return *nearest;
    }
    return Round(a * std::cos(Pi * t / p));
}
