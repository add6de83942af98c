#include <cmath>

#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "platform/display.h"

namespace {

std::uint8_t At(std::uint8_t base, std::uint32_t i)
{
    return static_cast<std::uint8_t>(base + i);
}

// The rising half of a sine over the ramp: 63 at its end.
std::uint8_t SineLevel(std::uint32_t i)
{
    const std::int32_t s = Round(63 * std::sin(Pi * i / 255));
    return s > 63 ? std::uint8_t{63} : static_cast<std::uint8_t>(s);
}

enum class Hue { Red, Green, Blue };

// h climbs linearly, m is pulled up by the sine, and m goes to one channel.
void Ramp(std::uint8_t base, Hue hue)
{
    for (std::uint32_t i = 1; i <= 127; ++i) {
        const auto h = static_cast<std::uint8_t>(i / 2);
        const auto m = static_cast<std::uint8_t>((h + SineLevel(i)) / 2);
        switch (hue) {
        case Hue::Red:
            SetColour(At(base, i), m, h, h);
            break;
        case Hue::Green:
            SetColour(At(base, i), h, m, h);
            break;
        case Hue::Blue:
            SetColour(At(base, i), h, h, m);
            break;
        }
    }
    SetColour(base, 0, 0, 0);
}

}  // namespace

void RampRed(std::uint8_t base)
{
    Ramp(base, Hue::Red);
}
void RampBlue(std::uint8_t base)
{
    Ramp(base, Hue::Blue);
}
void RampGreen(std::uint8_t base)
{
    Ramp(base, Hue::Green);
}

void RampWarm(std::uint8_t base)
{
    for (std::uint32_t i = 0; i <= 127; ++i) {
        // The angle is i / 127 radians, not a fraction of pi, so red and
        // green stop short of full brightness.
        const std::int32_t d = Round(63 * std::sin(static_cast<long double>(i) / 127));
        const auto red = static_cast<std::uint8_t>(d < 0 ? 0 : (d > 63 ? 63 : d));
        const auto blue = static_cast<std::uint8_t>(i >= 64 ? i - 64 : 0);
        const auto green = static_cast<std::uint8_t>((3 * red + blue) / 4);
        SetColour(At(base, i), red, green, blue);
    }
    SetColour(base, 0, 0, 0);
}
