// The shaded filler's run of colours, eight at a time, against the rule a
// pixel at a time: the same bytes for every length a row can have and for
// gradients that wrap, and the bytes around the run left as they were.
#include "engine/shade_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int Margin = 16;

TEST(ShadeRunTest, EveryLengthOfARowGivesThePixelByPixelBytes)
{
    std::mt19937 random(5);
    for (std::int32_t count = 1; count <= 320; ++count) {
        for (int trial = 0; trial < 20; ++trial) {
            const auto v = static_cast<std::uint32_t>(random());
            // From a fraction of a colour a pixel to several, either way,
            // and now and then a step that wraps at once.
            const int shift = 4 + static_cast<int>(random() % 28);
            const auto magnitude = static_cast<std::uint32_t>(random()) >> shift;
            const std::uint32_t dv = trial % 2 == 0 ? magnitude : 0u - magnitude;

            // Noise around the run: a merged short run must put it back.
            std::vector<std::uint8_t> plain(static_cast<std::size_t>(count) + 2 * Margin);
            for (auto& b : plain) b = static_cast<std::uint8_t>(random());
            const std::vector<std::uint8_t> before = plain;
            std::vector<std::uint8_t> fast = plain;
            DrawShadeRunPlain(plain.data() + Margin, v, dv, count);
            DrawShadeRun(fast.data() + Margin, v, count, ShadeSteps(dv));
            ASSERT_EQ(fast, plain) << "v " << v << " dv " << dv << " count " << count;
            for (int k = 0; k < Margin; ++k) {
                ASSERT_EQ(fast[static_cast<std::size_t>(k)], before[static_cast<std::size_t>(k)]);
                ASSERT_EQ(fast[fast.size() - 1 - static_cast<std::size_t>(k)],
                          before[before.size() - 1 - static_cast<std::size_t>(k)]);
            }
        }
    }
}

}  // namespace
