/*
 * Bounds how far a frame's mean luminance moves from the last one by shifting its palette towards
 * black or white. The pixels are counted once per colour index, so each trial palette costs at
 * most 256 terms instead of a pass over the screen. FlashLimit carries the luminance actually
 * given out, not the one asked for, into the next call, so frames must come in the order shown.
 */
#include "platform/gentle_flashes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/screen_size.h"

namespace {

// Below the limit by a margin, so that rounding to whole components never
// takes a shown change over it.
constexpr double StepsPerSecond = 0.9 * GentleLuminanceStep / GentleWindowSeconds;

const std::array<double, 256>& LinearLight()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double ColourLuminance(std::uint32_t colour)
{
    const auto& linear = LinearLight();
    return 0.2126 * linear[(colour >> 16) & 0xFF] + 0.7152 * linear[(colour >> 8) & 0xFF] +
        0.0722 * linear[colour & 0xFF];
}

double WeightedLuminance(const std::array<std::uint32_t, 256>& counts, const std::uint32_t* colours)
{
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        if (counts[i] != 0) sum += counts[i] * ColourLuminance(colours[i]);
    }
    return sum / ScreenBytes;
}

std::array<std::uint32_t, 256> Counts(const std::uint8_t* screen)
{
    std::array<std::uint32_t, 256> counts{};
    for (int i = 0; i < ScreenBytes; ++i) ++counts[screen[i]];
    return counts;
}

// Each component taken the fraction s of the way to its end: towards black
// (to 0) or towards white (to 255).
std::uint32_t Towards(std::uint32_t colour, double s, bool white)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double c = (colour >> shift) & 0xFF;
        // With s = 0.25 a component of 200 becomes 150 towards black, or 213.75, rounded to 214,
        // towards white.
        const double moved = white ? c + s * (255 - c) : c * (1 - s);
        out |= static_cast<std::uint32_t>(std::lround(moved)) << shift;
    }
    return out;
}

}  // namespace

double MeanLuminance(const std::uint8_t* screen, const std::uint32_t* colours)
{
    return WeightedLuminance(Counts(screen), colours);
}

void LimitFlash(FlashLimit& limit, const std::uint8_t* screen, std::uint32_t* colours, double seconds)
{
    const std::array<std::uint32_t, 256> counts = Counts(screen);
    const double wanted = WeightedLuminance(counts, colours);
    if (!limit.started) {
        limit = {true, wanted, seconds};
        return;
    }
    // The reach is 1.8 a second: 0.018 after 0.01 s, and at most 0.09 however long the pause. A
    // time that runs backwards counts as 0 and leaves no reach.
    const double elapsed = std::clamp(seconds - limit.seconds, 0.0, GentleWindowSeconds);
    const double reach = StepsPerSecond * elapsed;
    limit.seconds = seconds;
    const double low = limit.luminance - reach;
    const double high = limit.luminance + reach;
    if (wanted >= low && wanted <= high) {
        limit.luminance = wanted;
        return;
    }
    // The least move towards black (or white) that brings the frame within
    // reach; luminance falls (rises) steadily with the fraction moved.
    const bool white = wanted < low;
    // Every trial starts from these untouched colours; moving already moved ones would add up
    // their fractions and rounding.
    const std::array<std::uint32_t, 256> original = [&] {
        std::array<std::uint32_t, 256> copy{};
        std::copy(colours, colours + 256, copy.begin());
        return copy;
    }();
    std::array<std::uint32_t, 256> moved{};
    auto luminanceAt = [&](double s) {
        for (int i = 0; i < 256; ++i) moved[i] = Towards(original[i], s, white);
        return WeightedLuminance(counts, moved.data());
    };
    auto withinReach = [&](double value) { return white ? value >= low : value <= high; };
    // At 1 the frame is all black or all white, which is within reach because the last luminance
    // lies between 0 and 1. So inside is valid from the start and stays so.
    double outside = 0;
    double inside = 1;
    for (int step = 0; step < 24; ++step) {
        const double middle = (outside + inside) / 2;
        (withinReach(luminanceAt(middle)) ? inside : outside) = middle;
    }
    // The last trial may have been an outside one, so this call also refills moved for inside
    // before it is copied out.
    limit.luminance = luminanceAt(inside);
    std::copy(moved.begin(), moved.end(), colours);
}
