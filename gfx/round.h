// Round: the nearest integer, a half going to the even neighbour, in
// extended precision, as every table and ramp of the program rounds.
#pragma once

#include <cfenv>
#include <cmath>

inline long double RoundHalfEven(long double x)
{
    // nearbyint follows the rounding mode, which is to-nearest-even unless
    // someone changed it; say so explicitly instead of relying on it.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double rounded = std::nearbyint(x);
    std::fesetround(previous);
    return rounded;
}
