// Palette writes from a buffer, the read-back, the blend and the ramps.
#include "gfx/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>

#include "platform/display.h"

namespace {

using PaletteBuffer = std::array<std::uint8_t, PaletteBytes>;

// One value in every byte makes all 256 entries the same grey, so a test can work out one
// component and check any entry against it. It cannot show swapped components or shifted entries;
// Varied serves for that.
PaletteBuffer Uniform(std::uint8_t c)
{
    PaletteBuffer p;
    p.fill(c);
    return p;
}

// Entries that differ per index and per component, all 0 .. 63.
PaletteBuffer Varied()
{
    PaletteBuffer p;
    // Entry 0 comes out as (0, 37, 10) and entry 1 as (48, 21, 58), so swapped components or a
    // slip by one entry changes what is read back.
    for (std::uint32_t i = 0; i < PaletteBytes; ++i) p[i] = static_cast<std::uint8_t>((i * 37 + i / 3) % 64);
    return p;
}

// The display keeps its colours from one call to the next, so a test that checks for untouched
// entries first lays down a known grey here.
void FillDisplay(std::uint8_t c)
{
    for (std::uint32_t i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), c, c, c);
}

// Compares what the display shows: the low 6 bits of each component.
void ExpectEntry(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // Only the value read back is masked, so the expected components must already lie in 0 .. 63.
    const Colour colour = GetColour(index);
    EXPECT_EQ(colour.r & 63, r) << "entry " << int{index};
    EXPECT_EQ(colour.g & 63, g) << "entry " << int{index};
    EXPECT_EQ(colour.b & 63, b) << "entry " << int{index};
}

// The operand is a factor in 64ths for the scaling test and an addend for the adding test.
struct ComponentCase {
    std::uint16_t operand;
    std::uint8_t component;
    std::uint8_t shown;  // what the display holds afterwards (6 bits)
};

TEST(SetPaletteScaled, ScalesEveryComponentAndKeepsOnlySixBitsOnTheDisplay)
{
    // Each component becomes component * operand / 64, rounded down, and 64 leaves it as it is. 33
    // at 32 gives 1056 / 64 = 16. Results past 63 wrap instead of being held: 63 at 68 gives 66,
    // shown as 2, and 40 at 128 gives 80, shown as 16.
    const ComponentCase cases[] = {
        {64, 37, 37}, {0, 63, 0},   {32, 33, 16},      {1, 63, 0},
        {65, 63, 63}, {68, 60, 63}, {68, 63, 66 & 63}, {128, 40, 80 & 63},
    };
    for (const auto& c : cases) {
        const PaletteBuffer palette = Uniform(c.component);
        SetPaletteScaled(palette.data(), c.operand, 0, 255);
        ExpectEntry(0, c.shown, c.shown, c.shown);
        ExpectEntry(255, c.shown, c.shown, c.shown);
    }
}

TEST(SetPaletteAdded, AddsInEightBitsThenHoldsTo63)
{
    // The sum is cut to eight bits before the hold, so a large operand can end up dark: 250 + 10 =
    // 260 wraps to 4, and 261 + 20 = 281 wraps to 25. 70 + 63 = 133 does not wrap and is held to
    // 63.
    const ComponentCase cases[] = {
        {0, 41, 41}, {3, 60, 63}, {4, 60, 63}, {70, 0, 63}, {70, 63, 63}, {250, 10, 4}, {256 + 5, 20, 25},
    };
    for (const auto& c : cases) {
        const PaletteBuffer palette = Uniform(c.component);
        SetPaletteAdded(palette.data(), c.operand, 0, 255);
        ExpectEntry(0, c.shown, c.shown, c.shown);
        ExpectEntry(255, c.shown, c.shown, c.shown);
    }
}

TEST(PaletteWrites, WriteExactlyTheRangeGivenAndKeepComponentOrder)
{
    const PaletteBuffer palette = Varied();
    struct Range {
        std::uint8_t first, last;
    };
    // Both ends are inclusive: {7, 7} writes one entry, {10, 9} writes none, and {255, 255} must
    // stop after the last entry.
    for (const Range range : {Range{0, 255}, Range{10, 9}, Range{200, 255}, Range{7, 7}, Range{255, 255}}) {
        for (const bool added : {false, true}) {
            // The grey is laid down anew for each pass, as the previous one has overwritten it.
            // Varied never yields 50, so an entry the write skipped cannot pass for a written one.
            // The operands 0 and 64 leave the components unchanged.
            FillDisplay(50);
            if (added)
                SetPaletteAdded(palette.data(), 0, range.first, range.last);
            else
                SetPaletteScaled(palette.data(), 64, range.first, range.last);
            for (std::uint32_t i = 0; i < 256; ++i) {
                const bool inside = i >= range.first && i <= range.last;
                const auto index = static_cast<std::uint8_t>(i);
                if (inside)
                    ExpectEntry(index, palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]);
                else
                    ExpectEntry(index, 50, 50, 50);
            }
        }
    }
}

// Any bytes, operands and ranges: each entry of the range is its own
// components through the formula, in order, and the rest stay.
TEST(PaletteWrites, RandomPalettesOperandsAndRangesFollowTheFormulas)
{
    // The fixed seed gives the same rounds on every run, so a failure can be repeated.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        PaletteBuffer palette;
        for (auto& c : palette) c = static_cast<std::uint8_t>(random());
        // The two ends are drawn independently, so first often exceeds last; such a range is empty
        // and the whole display must stay at 21.
        const auto first = static_cast<std::uint8_t>(random()), last = static_cast<std::uint8_t>(random());
        const auto operand = static_cast<std::uint16_t>(random());
        const bool added = round % 2 == 1;
        FillDisplay(21);
        if (added)
            SetPaletteAdded(palette.data(), operand, first, last);
        else
            SetPaletteScaled(palette.data(), operand, first, last);
        // The expected formulas, worked apart from the palette code. Scaling 200 by 100 gives
        // 20000 / 64 = 312, whose low six bits are 56; adding 300 to 200 gives 500, cut to 244 and
        // held to 63. Both returns must have the same type, hence the typed 63: a plain one would
        // make the second an int and the lambda would not compile.
        auto through = [&](std::uint8_t c) {
            if (!added) return static_cast<std::uint8_t>(std::uint32_t{c} * operand / 64 & 63);
            const auto sum = static_cast<std::uint8_t>(c + operand);
            return sum > 63 ? std::uint8_t{63} : sum;
        };
        for (std::uint32_t i = 0; i < 256; ++i) {
            const auto index = static_cast<std::uint8_t>(i);
            if (i >= first && i <= last)
                ExpectEntry(index, through(palette[3 * i]), through(palette[3 * i + 1]), through(palette[3 * i + 2]));
            else
                ExpectEntry(index, 21, 21, 21);
        }
    }
}

TEST(ReadPalette, ReturnsWhatAHalvingScaleWrote)
{
    const PaletteBuffer palette = Varied();
    SetPaletteScaled(palette.data(), 32, 0, 255);
    PaletteBuffer read{};
    ReadPalette(read.data());
    // Compared without a mask, so the bytes read back must be the plain 0 .. 63 values, in the
    // buffer's own order. A component of 37 returns as 18.
    for (std::uint32_t i = 0; i < PaletteBytes; ++i) ASSERT_EQ(read[i], palette[i] / 2) << i;
}

TEST(BlendPalettes, RoundsEachTermDownBeforeTheSum)
{
    struct Case {
        std::uint8_t a, b;
        std::uint16_t t;
        std::uint8_t blended;
    };
    // t is the weight of a in 64ths and 64 - t that of b. For 10 and 50 at t = 20 the terms are
    // 200 / 64 = 3 and 2200 / 64 = 34. Two ones at t = 32 give 0 + 0, where a single rounding of
    // the whole sum would give 1.
    const Case cases[] = {
        {1, 1, 32, 0}, {63, 0, 64, 63}, {0, 63, 0, 63}, {63, 0, 16, 15}, {10, 50, 20, 3 + 34}, {63, 63, 32, 62},
    };
    for (const auto& c : cases) {
        const PaletteBuffer a = Uniform(c.a), b = Uniform(c.b);
        PaletteBuffer destination = Uniform(99);
        BlendPalettes(a.data(), b.data(), destination.data(), c.t, 0, 255);
        EXPECT_EQ(destination, Uniform(c.blended)) << int{c.a} << " " << int{c.b} << " t " << c.t;
        EXPECT_EQ(a, Uniform(c.a));
        EXPECT_EQ(b, Uniform(c.b));
    }
}

TEST(BlendPalettes, TouchesOnlyTheRangeInTheBuffer)
{
    const PaletteBuffer a = Uniform(40), b = Uniform(20);
    PaletteBuffer destination = Uniform(99);
    BlendPalettes(a.data(), b.data(), destination.data(), 32, 3, 4);
    // Entries 3 and 4 are bytes 9 .. 14, and each becomes 20 + 10 = 30.
    for (std::uint32_t i = 0; i < PaletteBytes; ++i) ASSERT_EQ(destination[i], (i >= 9 && i < 15) ? 30 : 99) << i;
    destination = Uniform(99);
    BlendPalettes(a.data(), b.data(), destination.data(), 32, 10, 9);
    EXPECT_EQ(destination, Uniform(99));
}

using RampFunction = void (*)(std::uint8_t);

// i counts from the ramp's base and is not a display index.
struct RampSample {
    const char* name;
    RampFunction ramp;
    std::uint32_t i;
    std::uint8_t r, g, b;
};

// GoogleTest finds this by argument lookup and prints the name instead of the struct's raw bytes.
void PrintTo(const RampSample& s, std::ostream* os)
{
    *os << s.name;
}

class RampSamples : public ::testing::TestWithParam<RampSample> {};

TEST_P(RampSamples, MatchTheTable)
{
    const RampSample& s = GetParam();
    // A base that makes the ramp wrap past entry 255.
    for (const std::uint8_t base : {std::uint8_t{0}, std::uint8_t{200}}) {
        // Filling with 33 first means the black expected at the first two entries must have been
        // written by the ramp. From base 200, sample 64 lands on 264, which wraps to entry 8.
        FillDisplay(33);
        s.ramp(base);
        ExpectEntry(static_cast<std::uint8_t>(base + s.i), s.r, s.g, s.b);
        ExpectEntry(base, 0, 0, 0);
        ExpectEntry(static_cast<std::uint8_t>(base + 1), 0, 0, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, RampSamples,
    ::testing::Values(RampSample{"Red2", RampRed, 2, 1, 1, 1}, RampSample{"Red16", RampRed, 16, 10, 8, 8},
                      RampSample{"Red64", RampRed, 64, 38, 32, 32}, RampSample{"Red100", RampRed, 100, 54, 50, 50},
                      RampSample{"Red127", RampRed, 127, 63, 63, 63}, RampSample{"Warm2", RampWarm, 2, 1, 0, 0},
                      RampSample{"Warm16", RampWarm, 16, 8, 6, 0}, RampSample{"Warm64", RampWarm, 64, 30, 22, 0},
                      RampSample{"Warm100", RampWarm, 100, 45, 42, 36},
                      RampSample{"Warm127", RampWarm, 127, 53, 55, 63}, RampSample{"Blue2", RampBlue, 2, 1, 1, 1},
                      RampSample{"Blue16", RampBlue, 16, 8, 8, 10}, RampSample{"Blue64", RampBlue, 64, 32, 32, 38},
                      RampSample{"Blue100", RampBlue, 100, 50, 50, 54},
                      RampSample{"Blue127", RampBlue, 127, 63, 63, 63}, RampSample{"Green2", RampGreen, 2, 1, 1, 1},
                      RampSample{"Green16", RampGreen, 16, 8, 10, 8}, RampSample{"Green64", RampGreen, 64, 32, 38, 32},
                      RampSample{"Green100", RampGreen, 100, 50, 54, 50},
                      RampSample{"Green127", RampGreen, 127, 63, 63, 63}),
    [](const ::testing::TestParamInfo<RampSample>& info) { return std::string(info.param.name); });

TEST(Ramps, WriteTheirOwn128EntriesOnly)
{
    for (const RampFunction ramp : {RampRed, RampWarm, RampBlue, RampGreen}) {
        ramp(0);
        // Kept as a copy because the fill below overwrites these entries before the ramp is drawn
        // again at 128, where it must end exactly on entry 255.
        Colour atZero[128];
        for (std::uint32_t i = 0; i < 128; ++i) atZero[i] = GetColour(static_cast<std::uint8_t>(i));
        FillDisplay(33);
        ramp(128);
        for (std::uint32_t i = 0; i < 128; ++i) {
            ExpectEntry(static_cast<std::uint8_t>(i), 33, 33, 33);
            ExpectEntry(static_cast<std::uint8_t>(128 + i), atZero[i].r, atZero[i].g, atZero[i].b);
        }
    }
}

TEST(Ramps, RiseFromBlackWithoutFalling)
{
    for (const RampFunction ramp : {RampRed, RampWarm, RampBlue, RampGreen}) {
        ramp(0);
        // Equal neighbours are allowed, since each ramp starts with two black entries. No fill is
        // needed first, because a ramp writes all 128 entries compared here.
        for (std::uint32_t i = 1; i < 128; ++i) {
            const Colour before = GetColour(static_cast<std::uint8_t>(i - 1));
            const Colour now = GetColour(static_cast<std::uint8_t>(i));
            EXPECT_GE(now.r, before.r) << i;
            EXPECT_GE(now.g, before.g) << i;
            EXPECT_GE(now.b, before.b) << i;
        }
    }
}

}  // namespace
