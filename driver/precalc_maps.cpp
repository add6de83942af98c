#include "driver/precalc_maps.h"

#include <cmath>

#include "engine/real_math.h"

namespace {

// 256 / pi in extended precision.
constexpr long double AngleFactor = 81.48733086305041191366848684672735L;

std::int16_t Wrap16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

std::uint8_t Byte(std::int32_t v) { return static_cast<std::uint8_t>(v); }

// The angle byte before scaling: 0 .. 127 on the left half, 128 .. 255 on
// the right; the column x = cx counts as right below the centre only.
std::uint8_t AngleByte(std::int32_t x, std::int32_t y, std::int16_t cx, std::int16_t cy)
{
    const std::int32_t dx = x - cx;
    const std::int32_t dy = y - cy;
    const long double q = dy == 0 ? 1 : dy;
    const std::int32_t a = Round(std::atan(dx / q) * AngleFactor);
    std::uint8_t b = static_cast<std::uint8_t>(Byte(a) >> 1);
    if (x > cx || (x == cx && y > cy)) b = Byte(b + 128);
    return b;
}

template <typename PixelOf>
void FillMap(Page& page, PixelOf pixelOf)
{
    for (std::int32_t y = 0; y < 200; ++y) {
        for (std::int32_t x = 0; x < 320; ++x) {
            page[static_cast<std::uint16_t>(y * 320 + x)] = pixelOf(x, y);
        }
    }
}

}  // namespace

std::int32_t FoldedDistance(std::int16_t dx, std::int16_t dy)
{
    const std::int16_t s = Wrap16(Wrap16(dx * dx) + Wrap16(dy * dy));
    return Round(std::sqrt(std::fabs(static_cast<long double>(s))));
}

void AngleMap(std::int16_t cx, std::int16_t cy, Page& page, std::uint16_t scale)
{
    FillMap(page, [=](std::int32_t x, std::int32_t y) { return Byte(AngleByte(x, y, cx, cy) * scale); });
}

void MirroredAngleMap(std::int16_t cx, std::int16_t cy, Page& page, std::uint16_t scale)
{
    FillMap(page, [=](std::int32_t x, std::int32_t y) {
        std::uint8_t b = AngleByte(x, y, cx, cy);
        if (b > 127) b = static_cast<std::uint8_t>(255 - b);
        return Byte(b * scale);
    });
}

void InverseDistanceMap(std::int16_t cx, std::int16_t cy, Page& page, std::int16_t k)
{
    FillMap(page, [=](std::int32_t x, std::int32_t y) {
        std::int32_t r = FoldedDistance(Wrap16(x - cx), Wrap16(y - cy));
        if (r <= 2) r = 3;
        return Byte(k / (r + 20));
    });
}

void RippleDistanceMap(std::int16_t cx, std::int16_t cy, Page& page)
{
    FillMap(page, [=](std::int32_t x, std::int32_t y) {
        const std::int32_t r = FoldedDistance(Wrap16(x - cx), Wrap16(y - cy));
        std::int32_t v = r + Round(20 * std::sin(Pi * r / 24));
        if (v == 0) v = 1;
        return Byte(v);
    });
}
