#include "engine/radial_textures.h"

#include <cmath>

#include "gfx/real_math.h"
#include "platform/system.h"

namespace {

// Distance of (column i, row j) from the centre (127, 127); r^2 is at most
// 32258, an exact 16-bit value.
long double CentreDistance(int i, int j)
{
    const int squared = (j - 127) * (j - 127) + (i - 127) * (i - 127);
    return std::sqrt(static_cast<long double>(squared));
}

// The mirrored writes, in the order whose last write wins on rows and
// columns 127 and 128.
void WriteMirrored(Page& buffer, int i, int j, std::uint8_t t)
{
    buffer[static_cast<std::uint16_t>((255 - j) * 256 + i)] = t;
    buffer[static_cast<std::uint16_t>(j * 256 + 255 - i)] = t;
    buffer[static_cast<std::uint16_t>((255 - j) * 256 + 255 - i)] = t;
    buffer[static_cast<std::uint16_t>(j * 256 + i)] = t;
}

// byte (v + Random(noise)) held to 127, then byte (that + base).
std::uint8_t AddNoiseAndBase(std::int32_t v, std::uint8_t base, std::uint8_t noise)
{
    if (v < 0) v = 0;
    std::uint8_t t = static_cast<std::uint8_t>(v + static_cast<std::int32_t>(Random(noise)));
    if (t > 127) t = 127;
    return static_cast<std::uint8_t>(t + base);
}

std::int32_t StepProfile(long double dist, std::int32_t innerEnd)
{
    // A distance is never negative; only the corners need holding.
    std::int32_t d = Round(dist);
    if (d > 127) d = 127;
    if (d < innerEnd) return 15 - d / 4;
    if (d > 63) return 15 - d / 8;
    return 7;
}

std::int32_t RadialProfile(long double dist, std::uint8_t kind)
{
    switch (kind) {
    case 0:
        return 63 - Round(dist / 2);
    case 1:
        return 127 - Round(127 * std::sin(Pi * dist / 256));
    case 2:
        return StepProfile(dist, 32);
    case 3:
        return StepProfile(dist, 36);
    default:
        return 0;
    }
}

}  // namespace

void MakeSpotTexture(Page& buffer, std::uint8_t base, std::uint8_t noise)
{
    for (int i = 0; i <= 128; ++i) {
        for (int j = 0; j <= 128; ++j) {
            std::uint8_t t = AddNoiseAndBase(128 - Round(CentreDistance(i, j)), base, noise);
            if (t == 0) t = 1;
            WriteMirrored(buffer, i, j, t);
        }
    }
}

void MakeRadialTexture(Page& buffer, std::uint8_t base, std::uint8_t noise, std::uint8_t kind)
{
    for (int i = 0; i <= 128; ++i) {
        for (int j = 0; j <= 128; ++j) {
            WriteMirrored(buffer, i, j, AddNoiseAndBase(RadialProfile(CentreDistance(i, j), kind), base, noise));
        }
    }
}
