// The program's real arithmetic: extended precision (long double, a 64-bit
// mantissa on this machine) and rounding to the nearest integer with a half
// going to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>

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
