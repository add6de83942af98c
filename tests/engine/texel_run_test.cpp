// The textured filler's run of texels, eight at a time (and with AVX-512
// where the processor has it), against the rule a pixel at a time: the same
// bytes for every length a row can have and for gradients that wrap, and
// nothing written outside the run.
#include "engine/texel_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/cpu_features.h"

namespace {

constexpr std::uint8_t Guard = 0xA5;
constexpr int Margin = 16;

struct TexelRun {
    std::uint32_t u, v, du, dv;
    std::int32_t count;
};

std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// The run drawn both ways into rows with guard bytes around them.
void ExpectSameRun(const std::vector<std::uint8_t>& texels, const TexelRun& run)
{
    std::vector<std::uint8_t> plain(static_cast<std::size_t>(run.count) + 2 * Margin, Guard);
    std::vector<std::uint8_t> fast = plain;
    DrawTexelRunPlain(plain.data() + Margin, texels.data(), run.u, run.v, run.du, run.dv, run.count);
    DrawTexelRun(fast.data() + Margin, texels.data(), run.u, run.v, run.count, TexelSteps(run.du, run.dv));
    ASSERT_EQ(fast, plain) << "u " << run.u << " v " << run.v << " du " << run.du << " dv " << run.dv << " count "
                           << run.count;
    for (int k = 0; k < Margin; ++k) {
        ASSERT_EQ(fast[static_cast<std::size_t>(k)], Guard);
        ASSERT_EQ(fast[fast.size() - 1 - static_cast<std::size_t>(k)], Guard);
    }
#if defined(TEXEL_RUN_AVX512)
    if (CanUseAvx512Vbmi()) {
        std::vector<std::uint8_t> wide(plain.size(), Guard);
        DrawTexelRun(wide.data() + Margin, texels.data(), run.u, run.v, run.count, TexelStepsAvx512(run.du, run.dv));
        ASSERT_EQ(wide, plain) << "AVX-512: u " << run.u << " v " << run.v << " du " << run.du << " dv " << run.dv
                               << " count " << run.count;
    }
#endif
}

TEST(TexelRunTest, EveryLengthOfARowGivesThePixelByPixelBytes)
{
    const std::vector<std::uint8_t> texels = Noise(65536, 1);
    std::mt19937 random(2);
    for (std::int32_t count = 1; count <= 320; ++count) {
        for (int trial = 0; trial < 20; ++trial) {
            // Gradients from a fraction of a texel to many texels a pixel,
            // either way.
            const int shift = 8 + static_cast<int>(random() % 24);
            ExpectSameRun(texels,
                          {static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()),
                           static_cast<std::uint32_t>(random()) >> shift,
                           0u - (static_cast<std::uint32_t>(random()) >> shift), count});
        }
    }
}

TEST(TexelRunTest, PositionsThatWrapAroundTheTextureGiveThePixelByPixelBytes)
{
    const std::vector<std::uint8_t> texels = Noise(65536, 3);
    const std::array<TexelRun, 6> runs = {{
        {0xFFFFFFF0u, 0xFFFFFFF0u, 0x01000000u, 0x01000000u, 40},  // both wrap at the first step
        {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 33},  // the smallest step back
        {0x7FFFFFFFu, 0x80000000u, 0x80000000u, 0x7FFFFFFFu, 64},  // half the texture a pixel
        {0x12345678u, 0x9ABCDEF0u, 0, 0, 17},  // one texel all along
        {0xFF000000u, 0xFF000000u, 0x00FFFFFFu, 0xFF000001u, 9},  // the row byte's sign bit set
        {0x80000000u, 0xFF800000u, 0x03000000u, 0xFE000000u, 320},  // the longest row
    }};
    for (const TexelRun& run : runs) ExpectSameRun(texels, run);
}

}  // namespace
