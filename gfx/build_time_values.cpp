/*
 * Ticks 0 to 65535 index the table directly; 65536 is the first one computed.
 */
#include "gfx/build_time_values.h"

#include "gfx/real_math.h"

std::int32_t RoundFiveCosine(std::uint32_t t)
{
    if (t < FiveCosineSpan) return FiveCosineRounded[t];
    return Round(5 * std::cos(Pi * t / 63));
}
