#include "driver/precalc_maps.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "gfx/real_math.h"

namespace {

// 256 / pi in extended precision.
constexpr long double AngleFactor = 81.48733086305041191366848684672735L;

std::int16_t Wrap16(std::int32_t v)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

std::uint8_t Byte(std::int32_t v)
{
    return static_cast<std::uint8_t>(v);
}

}  // namespace

std::int32_t RoundedAngle(std::int32_t adx, std::int32_t aq)
{
    // The quotient, its arctangent and the product in double each lie
    // within an ulp or two of the extended ones, and the angle is at most
    // 128: the double angle is within 2^-40 of the extended one, which
    // decides the nearest integer unless it falls near a half.
    const double angle = std::atan(static_cast<double>(adx) / aq) * static_cast<double>(AngleFactor);
    if (const auto nearest = NearestIfDecided(angle)) return *nearest;
    return Round(std::atan(static_cast<long double>(adx) / aq) * AngleFactor);
}

namespace {

// Round(arctan(dx / q) * 256 / pi). The arctangent and the rounding are odd
// functions and dx / q only changes sign with dx or q, so each magnitude of
// the picture's offsets is worked out once.
class AngleRounder {
public:
    std::int32_t operator()(std::int32_t dx, std::int32_t q)
    {
        const std::int32_t adx = dx < 0 ? -dx : dx;
        const std::int32_t aq = q < 0 ? -q : q;
        std::int32_t magnitude;
        if (adx < Columns && aq < Rows) {
            std::int32_t& cached = magnitudes_[static_cast<std::size_t>(aq * Columns + adx)];
            if (cached < 0) cached = RoundedAngle(adx, aq);
            magnitude = cached;
        } else {
            magnitude = RoundedAngle(adx, aq);
        }
        return (dx < 0) != (q < 0) ? -magnitude : magnitude;
    }

private:
    static constexpr std::int32_t Columns = 321;
    static constexpr std::int32_t Rows = 201;
    std::vector<std::int32_t> magnitudes_ = std::vector<std::int32_t>(Columns * Rows, -1);
};

// The angle byte before scaling: 0 .. 127 on the left half, 128 .. 255 on
// the right; the column x = cx counts as right below the centre only.
std::uint8_t AngleByte(AngleRounder& rounder, std::int32_t x, std::int32_t y, std::int16_t cx, std::int16_t cy)
{
    const std::int32_t dx = x - cx;
    const std::int32_t dy = y - cy;
    const std::int32_t a = rounder(dx, dy == 0 ? 1 : dy);
    std::uint8_t b = static_cast<std::uint8_t>(Byte(a) >> 1);
    if (x > cx || (x == cx && y > cy)) b = Byte(b + 128);
    return b;
}

// The ripple of RippleDistanceMap, for every distance FoldedDistance gives
// (|s| is at most 32768, so at most 181).
struct RippleTerms {
    std::int32_t term[182];
    RippleTerms()
    {
        for (std::int32_t r = 0; r < 182; ++r) term[r] = Round(20 * std::sin(Pi * r / 24));
    }
};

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
    AngleRounder rounder;
    FillMap(page, [&](std::int32_t x, std::int32_t y) { return Byte(AngleByte(rounder, x, y, cx, cy) * scale); });
}

void MirroredAngleMap(std::int16_t cx, std::int16_t cy, Page& page, std::uint16_t scale)
{
    AngleRounder rounder;
    FillMap(page, [&](std::int32_t x, std::int32_t y) {
        std::uint8_t b = AngleByte(rounder, x, y, cx, cy);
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
    static const RippleTerms ripple;
    FillMap(page, [=](std::int32_t x, std::int32_t y) {
        const std::int32_t r = FoldedDistance(Wrap16(x - cx), Wrap16(y - cy));
        std::int32_t v = r + ripple.term[r];
        if (v == 0) v = 1;
        return Byte(v);
    });
}
