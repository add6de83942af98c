// The tunnels' shared lookup: the formula on a small fixture, and the same
// bytes on every path over noise, at every length around the batches.
#include "parts/texel_lookup.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/cpu_features.h"
#include "part_test_support.h"

namespace {

// The lookup's paths, each allowed alone: where the processor lacks one,
// the next below it runs in its place. The last is the sheared texture
// with SSE2 (the page's), or the plain walk where there is no SSE2.
enum class Path { Avx512Vbmi, Avx2, Sse2 };
constexpr Path Paths[] = {Path::Avx512Vbmi, Path::Avx2, Path::Sse2};

void Choose(Path path)
{
    AllowAvx2(path != Path::Sse2);
    AllowAvx512Vbmi(path == Path::Avx512Vbmi);
}

void AllowAll()
{
    AllowAvx2(true);
    AllowAvx512Vbmi(true);
}

// Checks the shared texel lookup against a reference written one byte at a time. This formula
// shifts the depth by its angle's own row entry and the angle by one common column, then reads the
// texture at row times 256 plus column. The tests compare it, or expected coordinates worked out
// by hand, with LookUpTexels under both AVX2 settings and with LookUpTexelsPlain. That setting
// outlives a test, so the tests that change it finish by allowing AVX2 again.
std::uint8_t TexelByFormula(const TexelShifts& s, const Page& texture, std::uint8_t angle, std::uint8_t depth)
{
    const auto row = static_cast<std::uint8_t>(depth + s.row[angle]);
    const auto column = static_cast<std::uint8_t>(angle + s.column);
    return texture[static_cast<std::uint16_t>(256 * row + column)];
}

TexelShifts NoiseShifts(std::uint32_t seed, std::uint8_t column)
{
    std::mt19937 random(seed);
    TexelShifts s;
    for (auto& r : s.row) r = static_cast<std::uint8_t>(random());
    s.column = column;
    return s;
}

TEST(TexelLookup, RowWrapsAndColumnWrapsWithoutCarrying)
{
    // Neighbouring texels differ; the row and the column wrap on their own,
    // the column's wrap does not reach the row.
    auto texture = FilledPage(0);
    for (std::uint32_t o = 0; o < PageBytes; ++o)
        texture->bytes[o] = static_cast<std::uint8_t>(13 * (o >> 8) + 7 * o + 1);
    const struct {
        std::uint8_t angle, depth, rowShift, column;
        int row, col;
    } cases[] = {
        {10, 50, 0, 0, 50, 10},         {10, 250, 10, 0, 4, 10},  // the row wraps above 255
        {200, 50, 0, 100, 50, 44},  // the column wraps, the row stays
        {255, 255, 255, 255, 254, 254}, {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TexelShifts s{};
        s.row[c.angle] = c.rowShift;
        s.column = c.column;
        const std::uint8_t angle[] = {c.angle}, depth[] = {c.depth};
        for (const Path path : Paths) {
            Choose(path);
            std::uint8_t out = 0;
            LookUpTexels(&out, angle, depth, 1, s, texture->data());
            EXPECT_EQ(out, (*texture)[static_cast<std::uint16_t>(256 * c.row + c.col)])
                << "angle " << int(c.angle) << " depth " << int(c.depth) << " path " << int(path);
        }
    }
    AllowAll();
}

TEST(TexelLookup, EveryPathGivesTheFormulasBytesOverNoiseAtEveryLength)
{
    const auto angles = NoisePage(1), depths = NoisePage(2), texture = NoisePage(3);
    std::uint32_t seed = 10;
    for (const std::uint32_t count : {0u,   1u,   31u,  32u,  33u,  63u,  64u,  65u,  95u,  96u,    97u,
                                      127u, 128u, 129u, 255u, 256u, 257u, 511u, 512u, 513u, 63999u, 65536u}) {
        const TexelShifts s = NoiseShifts(seed++, static_cast<std::uint8_t>(count * 37));
        std::vector<std::uint8_t> expected(count + 1, 0xEE);
        for (std::uint32_t k = 0; k < count; ++k)
            expected[k] = TexelByFormula(s, *texture, angles->bytes[k], depths->bytes[k]);
        for (const Path path : Paths) {
            Choose(path);
            std::vector<std::uint8_t> fast(count + 1, 0xEE), plain(count + 1, 0xEE);
            LookUpTexels(fast.data(), angles->data(), depths->data(), count, s, texture->data());
            LookUpTexelsPlain(plain.data(), angles->data(), depths->data(), count, s, texture->data());
            ASSERT_EQ(fast, expected) << "count " << count << " path " << int(path);
            ASSERT_EQ(plain, expected) << "count " << count;
        }
    }
    AllowAll();
}

// Maps and shifts at their ends, all 0 and all 0xFF, and mixed with noise:
// the row byte wraps on every pixel, or never.
TEST(TexelLookup, EveryPathGivesThePlainBytesOnZeroAndFullPages)
{
    const auto texture = NoisePage(8);
    const std::uint8_t fills[] = {0x00, 0xFF};
    for (const std::uint8_t angleFill : fills) {
        for (const std::uint8_t depthFill : fills) {
            for (const std::uint8_t shiftFill : fills) {
                const auto angles = FilledPage(angleFill), depths = FilledPage(depthFill);
                TexelShifts s;
                for (auto& r : s.row) r = shiftFill;
                s.column = shiftFill;
                std::vector<std::uint8_t> plain(PictureBytes);
                LookUpTexelsPlain(plain.data(), angles->data(), depths->data(), PictureBytes, s, texture->data());
                for (const Path path : Paths) {
                    Choose(path);
                    std::vector<std::uint8_t> fast(PictureBytes);
                    LookUpTexels(fast.data(), angles->data(), depths->data(), PictureBytes, s, texture->data());
                    ASSERT_EQ(fast, plain)
                        << int(angleFill) << " " << int(depthFill) << " " << int(shiftFill) << " path " << int(path);
                }
            }
        }
    }
    AllowAll();
}

// The sheared path keeps the columns of the texture it last saw: a texture
// changed in place, at its first byte, its last or one in the middle, or
// another texture at the same place, gives the new texels on every path.
TEST(TexelLookup, ATextureChangedInPlaceGivesItsNewTexels)
{
    auto texture = NoisePage(13);
    const TexelShifts s = NoiseShifts(14, 5);
    for (const Path path : Paths) {
        Choose(path);
        for (const std::uint32_t changed : {0u, 32768u + 77u, 65535u, PageBytes}) {
            if (changed < PageBytes) {
                texture->bytes[changed] = static_cast<std::uint8_t>(texture->bytes[changed] + 1);
            } else {
                texture = NoisePage(15);
            }
            // Every texel of the texture is reached: angle and depth run
            // over all their pairs.
            std::vector<std::uint8_t> a(65536), d(65536), fast(65536), plain(65536);
            for (std::uint32_t k = 0; k < 65536; ++k) {
                a[k] = static_cast<std::uint8_t>(k);
                d[k] = static_cast<std::uint8_t>(k >> 8);
            }
            LookUpTexels(fast.data(), a.data(), d.data(), 65536, s, texture->data());
            LookUpTexelsPlain(plain.data(), a.data(), d.data(), 65536, s, texture->data());
            ASSERT_EQ(fast, plain) << "changed " << changed << " path " << int(path);
        }
    }
    AllowAll();
}

TEST(TexelLookup, OutMayBeTheAngleMapItself)
{
    // A second page from the same seed, since the in-place run overwrites its own angles.
    auto inPlace = NoisePage(4);
    const auto angles = NoisePage(4), depths = NoisePage(5), texture = NoisePage(6);
    const TexelShifts s = NoiseShifts(7, 99);
    std::vector<std::uint8_t> expected(PictureBytes);
    LookUpTexelsPlain(expected.data(), angles->data(), depths->data(), PictureBytes, s, texture->data());
    // This holds only if each angle is read before a texel is stored over it.
    LookUpTexels(inPlace->data(), inPlace->data(), depths->data(), PictureBytes, s, texture->data());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), inPlace->data()));
}

}  // namespace
