// Ticks derived from the clock: rates, re-basing and the virtual clock.
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The clock is shared by the whole process, so the real one is put back after each test, also when
// an assertion ended the test early.
class VirtualClockTest : public ::testing::Test {
protected:
    void TearDown() override { UseRealClock(); }
};

struct RateCase {
    std::uint32_t fps;
    std::uint32_t rate;
};

TEST_F(VirtualClockTest, TicksAfterKFramesFollowTheTimerFormula)
{
    // The pairs run from 1000 frames a second down to one. At 1 fps and rate 255, frame 3000 must
    // read 3000 x 1193182 / 65535 = 54620 ticks.
    for (RateCase c : {RateCase{70, 80}, {70, 10}, {60, 45}, {1000, 90}, {1, 255}}) {
        UseVirtualClock(c.fps);
        SetTimerRate(c.rate);
        SetTicks(0);
        for (std::uint64_t k = 0; k <= 3000; ++k) {
            // floor(k / fps x 1193182 / (257 x rate)), in whole numbers.
            const std::uint64_t expected = k * 1193182 / (std::uint64_t{c.fps} * 257 * c.rate);
            ASSERT_EQ(Ticks(), expected) << "fps " << c.fps << " rate " << c.rate << " frame " << k;
            AdvanceVirtualClock();
        }
    }
}

TEST_F(VirtualClockTest, TicksStayPutWithinAFrame)
{
    UseVirtualClock(70);
    SetTimerRate(10);
    for (int i = 0; i < 37; ++i) AdvanceVirtualClock();
    const std::uint32_t now = Ticks();
    // Ticks were not set to a known start here, so the test asks just for a count above zero that
    // does not move.
    EXPECT_GT(now, 0u);
    EXPECT_EQ(Ticks(), now);
    EXPECT_DOUBLE_EQ(ClockSeconds(), 37.0 / 70.0);
    EXPECT_TRUE(ClockIsVirtual());
}

TEST_F(VirtualClockTest, RateChangeKeepsTheCountAndGoesOnAtTheNewRate)
{
    UseVirtualClock(70);
    SetTimerRate(80);
    SetTicks(0);
    for (int i = 0; i < 100; ++i) AdvanceVirtualClock();
    const std::uint32_t before = Ticks();  // 82 ticks after 100 frames at 58 Hz
    EXPECT_EQ(before, 100ull * 1193182 / (70ull * 257 * 80));
    SetTimerRate(10);
    EXPECT_EQ(Ticks(), before);
    for (int i = 0; i < 70; ++i) AdvanceVirtualClock();
    // The fraction of a tick is dropped at the rate change: 82.9 counts as 82, and 70 frames at
    // rate 10 add 464.27, giving 546. Had the fraction been carried over, the count would be 547.
    EXPECT_EQ(Ticks(), before + 70ull * 1193182 / (70ull * 257 * 10));
}

TEST_F(VirtualClockTest, SetTicksReBasesAndTheCountWrapsAt32Bits)
{
    UseVirtualClock(70);
    SetTimerRate(10);  // 464 ticks a second, 6.6 a frame
    SetTicks(0xFFFFFFFEu);
    AdvanceVirtualClock();
    // One frame adds 6 whole ticks: 0xFFFFFFFE + 6 is 0x100000004, of which 32 bits keep 4.
    EXPECT_EQ(Ticks(), 4u);
    SetTicks(1000);
    EXPECT_EQ(Ticks(), 1000u);
}

TEST_F(VirtualClockTest, OnlyTheLowByteOfTheRateCountsAndZeroIsOne)
{
    // Pairs of the rate given and the rate that must take effect: 336 leaves 80 in its low byte,
    // 0xFFFFFF0A leaves 10, and 256 leaves 0, which counts as 1.
    const std::pair<std::uint32_t, std::uint32_t> rates[] = {{0, 1}, {256, 1}, {256 + 80, 80}, {0xFFFFFF0A, 10}};
    for (auto [given, used] : rates) {
        UseVirtualClock(70);
        SetTimerRate(given);
        SetTicks(0);
        for (int i = 0; i < 700; ++i) AdvanceVirtualClock();
        EXPECT_EQ(Ticks(), 700ull * 1193182 / (70ull * 257 * used)) << given;
    }
}

TEST_F(VirtualClockTest, SleepMovesTheVirtualClockAtOnce)
{
    UseVirtualClock(70);
    SetTimerRate(10);
    SetTicks(0);
    const auto start = std::chrono::steady_clock::now();
    SleepMilliseconds(2000);
    // Two seconds pass on the virtual clock while the real one may move by less than half a
    // second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_DOUBLE_EQ(ClockSeconds(), 2.0);
    EXPECT_EQ(Ticks(), static_cast<std::uint32_t>(2.0 * 1193182 / (257 * 10)));
}

// Past 2^43 clock units the product with the input clock no longer fits 64
// bits: Ticks go on by the formula on both sides of it and far beyond.
TEST_F(VirtualClockTest, TicksFollowTheFormulaAcrossTwoToThe43Units)
{
    for (const std::uint32_t rate : {1u, 10u, 255u}) {
        // 4000 units a millisecond.
        UseVirtualClock(4000);
        SetTimerRate(rate);
        SetTicks(0);
        unsigned __int128 units = 0;
        const auto expect = [&] {
            // The reference is worked out in 128 bits and then cut to 32, as the tick count is. At
            // rate 1 the count has already wrapped here, being above ten thousand million.
            const auto ticks = static_cast<std::uint32_t>(units * 1193182u / (std::uint64_t{4'000'000} * 257u * rate));
            ASSERT_EQ(Ticks(), ticks) << "rate " << rate << " units " << static_cast<std::uint64_t>(units);
        };
        // This stops 6208 units short of 2^43. With 4000 units a step, the first two checks below
        // lie under the boundary and the other three above it.
        SleepMilliseconds(2199023254);
        units += 2199023254ull * 4000;
        for (int k = 0; k < 5; ++k) {
            expect();
            SleepMilliseconds(1);
            units += 4000;
        }
        // Adds 1.6 x 10^13 units, which takes the product to about 2.96 x 10^19, past 2^64.
        SleepMilliseconds(4000000000u);
        units += 4000000000ull * 4000;
        expect();
    }
}

TEST(RealClockTest, TicksFollowTheWallClock)
{
    UseRealClock();
    EXPECT_FALSE(ClockIsVirtual());
    SetTimerRate(10);  // 464.3 Hz
    // The clock is read before the count is reset and again after the ticks are read, so the span
    // measured encloses the span counted. The upper limit therefore holds however long the sleep
    // overruns.
    const double before = ClockSeconds();
    SetTicks(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint32_t ticks = Ticks();
    const double after = ClockSeconds();
    EXPECT_GE(after - before, 0.03);
    EXPECT_GE(ticks, 13u);  // at least 0.03 s x 464.3
    EXPECT_LE(ticks, static_cast<std::uint32_t>((after - before) * 1193182 / 2570));
}

}  // namespace
