/*
 * Works out the contents of the lookup tables and stores them as bytes in pages that the caller
 * supplies; pushing the pages into blocks happens elsewhere. Two layouts occur: screen maps with
 * rows of 320 bytes and textures with rows of 256. Several functions are stages on one page and
 * rely on the value range the stage before them left, so the caller's order matters. Noise comes
 * from the RandomSource argument, one draw per cell in loop order, so swapping loops changes the
 * picture that a given sequence produces.
 */
#include "driver/precalc_tables.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "driver/precalc_maps.h"
#include "engine/engine_settings.h"
#include "gfx/real_math.h"

namespace {

// Keeps the low eight bits, so out-of-range values wrap instead of saturating: 256 becomes 0 and
// -1 becomes 255.
std::uint8_t Byte(std::int32_t v)
{
    return static_cast<std::uint8_t>(v);
}

std::int32_t Clamp127(std::int32_t v)
{
    return v < 0 ? 0 : v > 127 ? 127 : v;
}

std::int16_t Wrap16(std::int32_t v)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// With column and row both in 0 .. 255 the result covers 0 .. 65535 exactly once each.
std::uint16_t TextureOffset(std::int32_t column, std::int32_t row)
{
    return static_cast<std::uint16_t>(row * 256 + column);
}

}  // namespace

void BuildIntSines()
{
    for (int i = 0; i < 2048; ++i) {
        SinInt[i] = static_cast<std::int16_t>(Round(128 * static_cast<long double>(SinTable[i])));
        // The cosine is the sine a quarter turn (512 steps) later; the modulo brings indices past
        // the turn back, so i = 1536 reads entry 0.
        CosInt[i] = static_cast<std::int16_t>(Round(128 * static_cast<long double>(SinTable[(i + 512) % 2048])));
    }
}

void FourFoldDistanceMap(Page& page)
{
    for (std::int32_t j = 0; j < 100; ++j) {
        for (std::int32_t i = 0; i < 160; ++i) {
            // Only the upper left quarter is computed, with offsets 160 .. 1 and 100 .. 1, so the
            // distance is never 0. In the corner 160 * 160 + 100 * 100 = 35600 wraps to -29936,
            // and the stored value is 173 instead of 189.
            const std::uint8_t v = Byte(FoldedDistance(Wrap16(160 - i), Wrap16(100 - j)));
            page[static_cast<std::uint16_t>(RowOffset[j] + i)] = v;
            page[static_cast<std::uint16_t>(RowOffset[199 - j] + 319 - i)] = v;
            page[static_cast<std::uint16_t>(RowOffset[j] + 319 - i)] = v;
            page[static_cast<std::uint16_t>(RowOffset[199 - j] + i)] = v;
        }
    }
}

void PlasmaGrid(Page& texture, RandomSource random)
{
    // The two waves depend on one coordinate each; work them out once.
    long double waveI[128];
    long double waveJ[128];
    for (int k = 0; k < 128; ++k) {
        // The periods are 64 and 128 cells, both divisors of the grid side, so the waves meet
        // without a seam at the edges.
        waveI[k] = 45 * std::cos(Pi * k / 32);
        waveJ[k] = 45 * std::cos(Pi * k / 64);
    }
    for (std::int32_t i = 0; i < 128; ++i) {
        for (std::int32_t j = 0; j < 128; ++j) {
            const long double v = waveI[i] + waveJ[j] + random(36);
            // The absolute value folds negative sums upwards: two troughs of -45 with no noise
            // give 90 + 10 = 100. The result lies in 10 .. 135.
            const std::uint8_t b = Byte(std::abs(Round(v)) + 10);
            const std::uint16_t o = static_cast<std::uint16_t>(j * 512 + 2 * i);
            texture[o] = b;
            texture[static_cast<std::uint16_t>(o + 1)] = b;
            texture[static_cast<std::uint16_t>(o + 256)] = b;
            texture[static_cast<std::uint16_t>(o + 257)] = b;
        }
    }
}

void PlasmaRelief(const Page& texture, Page& relief, RandomSource random)
{
    for (std::int32_t i = 0; i < 256; ++i) {
        for (std::int32_t j = 0; j < 256; ++j) {
            const std::uint16_t o = TextureOffset(i, j);
            // At column 255 the neighbour is column 0 of the next row, and the cast takes the last
            // offset, 65535, on to 0.
            const std::int32_t slope = texture[o] - texture[static_cast<std::uint16_t>(o + 1)];
            // Level ground gives 63 .. 85. A drop of 4 to the right adds 80 and already saturates
            // at 127.
            relief[o] = Byte(Clamp127(slope * 20 + 63 + static_cast<std::int32_t>(random(23))));
        }
    }
}

void FloorPlasma(Page& texture, Page& relief)
{
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        // Raising the texture to 15 also means that a second call finds nothing below 15 and marks
        // nothing twice.
        if (texture.bytes[o] < 15) {
            relief.bytes[o] = Byte(relief.bytes[o] + 128);
            texture.bytes[o] = 15;
        }
    }
}

void NoiseRamp(Page& texture, RandomSource random)
{
    for (std::int32_t i = 0; i < 256; ++i) {
        // The noise range is 127 in the middle column and falls to 63 at column 0 and 64 at column
        // 255.
        const std::uint32_t spread = static_cast<std::uint32_t>(127 - std::abs(i - 128) / 2);
        for (std::int32_t j = 0; j < 256; ++j) {
            const std::int32_t v = static_cast<std::int32_t>(random(spread)) + 127 - std::abs(j - 127);
            // Values from 127 up start again at 0: in row 127 a draw of 10 gives 137, stored as
            // 10.
            texture[TextureOffset(i, j)] = Byte(v % 127);
        }
    }
}

void StripeNoise(Page& texture, RandomSource random)
{
    // The stripes depend on i + j only.
    std::int32_t stripe[511];
    // i + j reaches 510, hence 511 entries.
    for (int k = 0; k < 511; ++k) stripe[k] = Round(40 * std::cos(Pi * k / 63));
    for (std::int32_t i = 0; i < 256; ++i) {
        for (std::int32_t j = 0; j < 256; ++j) {
            const std::int32_t v = stripe[i + j] + static_cast<std::int32_t>(random(128));
            texture[TextureOffset(i, j)] = Byte(Clamp127(v));
        }
    }
}

bool DiamondFolds(std::int32_t i, std::int32_t j)
{
    const long double s = 20 * static_cast<long double>(SinTable[(16 * i) % 2048]) +
        20 * static_cast<long double>(SinTable[(16 * j) % 2048]);
    // The sum must round to at least 1, so cells on the zero line stay out: (0, 0) is not folded,
    // while (1, 0) gives about 0.98 and is.
    return Round(s) > 0;
}

namespace {

template <typename Fold>
void FoldDiamondCells(Page& texture, Fold fold)
{
    for (std::int32_t i = 0; i < 256; ++i) {
        for (std::int32_t j = 0; j < 256; ++j) {
            if (!DiamondFolds(i, j)) continue;
            std::uint8_t& cell = texture[TextureOffset(i, j)];
            cell = fold(cell);
        }
    }
}

}  // namespace

void FoldAboutMiddle(Page& texture)
{
    // On the 0 .. 127 that StripeNoise leaves this gives 1 .. 128, with 0 becoming 128.
    FoldDiamondCells(texture, [](std::uint8_t v) { return Byte(128 - v); });
}

void FoldNegate(Page& texture)
{
    FoldDiamondCells(texture, [](std::uint8_t v) { return Byte(256 - v); });
}

void RadialSineBowl(Page& page)
{
    // a lies in -79 .. 80 and b in -127 .. 128, and s only sees their
    // magnitudes: work out each pair once.
    std::vector<std::uint8_t> bowl(81 * 129);
    // The largest radius, about 151, keeps the sine's argument below a quarter turn, so the bowl
    // rises steadily from centre to corner.
    for (std::int32_t a = 0; a <= 80; ++a) {
        for (std::int32_t b = 0; b <= 128; ++b) {
            const std::int32_t s = a * a + b * b;
            bowl[static_cast<std::size_t>(a * 129 + b)] =
                Byte(Round(127 * std::sin(Pi * std::sqrt(static_cast<long double>(s)) / 512)));
        }
    }
    for (std::int32_t i = 0; i < 320; ++i) {
        // Division truncates towards zero, so both sides match and columns 158 .. 160 all give b =
        // 0.
        const std::int32_t b = std::abs(((i - 159) * 4) / 5);
        for (std::int32_t j = 0; j < 200; ++j) {
            const std::int32_t a = std::abs(((j - 99) * 4) / 5);
            page[static_cast<std::uint16_t>(j * 320 + i)] = bowl[static_cast<std::size_t>(a * 129 + b)];
        }
    }
}

void AddNoise(Page& page, RandomSource random)
{
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        page.bytes[o] = Byte(page.bytes[o] + static_cast<std::int32_t>(random(260)));
    }
}
