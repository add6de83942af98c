// The frame loop's end test: a waiting key or a requested end first, then
// the music's order position against the end position (or the song's
// wrap), then the lack of music; never before the first frame, and no
// frame at all once the run is to end.
#include "parts/frame_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "gdm/test_modules.h"
#include "part_test_support.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/program_settings.h"
#include "platform/run_end.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

namespace {

// 220 orders of one row each (a break on row 0) at 0.01 s a row: the order
// position passes 127 within two seconds.
GdmModule ManyOrdersModule()
{
    // The break on row 0 makes each of the 220 entries one row of pattern 0, so the song wraps
    // after about 2.2 s. A test that wants an order from 200 to 219 has only the last 0.2 s of it.
    GdmModule module;
    module.pan_map[0] = GdmPanCentre;
    module.tempo = 1;
    module.bpm = 250;
    module.orders.assign(220, 0);
    module.patterns.resize(1);
    module.patterns[0].rows[0][0] = {0, 0, -1, GdmPatternBreak, 0};
    module.samples.push_back(SquareSample());
    return module;
}

// Gives each test an empty key queue, sound switched on and its own temporary directory. Keys and
// NoSound outlive a test, so both are reset before and after: a key left waiting would end the
// next test's loop after one frame.
class FrameLoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartHeadless(); }
    void SetUp() override
    {
        DrainKeys();
        NoSound = false;
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/frame-loop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = std::string(pattern) + "/";
    }
    void TearDown() override
    {
        // Only a song that StartSong brought as far as LoadMusic is stopped, and that happens
        // before the kit is released.
        if (playing_) StopMusic();
        KitRelease();
        DrainKeys();
        NoSound = false;
        std::remove((dir_ + "gus.mse").c_str());
        rmdir(dir_.c_str());
    }

    static void DrainKeys()
    {
        while (KeyHit()) GetKey();
    }

    // Starts the kit and the song as the driver does.
    void StartSong(const GdmModule& module)
    {
        WriteFile(dir_ + "gus.mse", BuiltinFiles[1].bytes, BuiltinFiles[1].size);
        std::uint16_t base = 0xFFFF;
        std::uint8_t irq = 255, dma = 255;
        // A failed assertion returns from StartSong alone, with playing_ still false, so TearDown
        // then skips StopMusic.
        ASSERT_EQ(KitStart(dir_ + "GUS.MSE", 0, 45, 4096, base, irq, dma), 0);
        const std::vector<std::uint8_t> bytes = WriteGdm(module);
        WriteFile(dir_ + "module.tmp", bytes.data(), bytes.size());
        LoadMusic(dir_ + "module.tmp");
        playing_ = true;
    }

    std::string dir_;
    bool playing_ = false;
};

TEST_F(FrameLoopTest, WithoutMusicEachEffectShowsOneFrameAndTheKitIsNotAsked)
{
    NoSound = true;
    for (EndRule rule : {EndRule::OrderPassed, EndRule::SongWrapped}) {
        int frames = 0;
        // The counter runs on across loops, so each rule compares with its own starting value.
        const std::uint32_t calls = KitCallCount();
        const double before = ClockSeconds();
        RunFrames(
            "test", 30, [&] { ++frames; }, rule);
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(KitCallCount(), calls) << "no kit call without music";
        EXPECT_GT(ClockSeconds(), before) << "the frame was shown";
    }
}

TEST_F(FrameLoopTest, AWaitingKeyEndsAfterTheFrameBeforeTheMusicIsAskedAndStaysWaiting)
{
    StartSong(FourteenChannelModule());
    // One key serves both rules: the second pass ends after one frame only because the first left
    // the key in the queue.
    PushKey('x');
    for (EndRule rule : {EndRule::OrderPassed, EndRule::SongWrapped}) {
        int frames = 0;
        const std::uint32_t calls = KitCallCount();
        RunFrames(
            "test", 30, [&] { ++frames; }, rule);
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(KitCallCount(), calls) << "the key is tested first";
        EXPECT_TRUE(KeyHit()) << "the key is never read";
    }
}

TEST_F(FrameLoopTest, EndsOnTheFirstTestThatFindsTheOrderPastTheEnd)
{
    StartSong(FourteenChannelModule());
    std::vector<int> orders;
    // Each frame notes the order before the loop's end test runs, so the order 1 that ends the
    // loop never enters the list.
    RunFrames("test", 0, [&] { orders.push_back(MusicOrder()); });
    ASSERT_GT(orders.size(), 200u) << "order 0 lasts 3.2 s";
    for (std::size_t i = 0; i < orders.size(); ++i) ASSERT_EQ(orders[i], 0) << "frame " << i;
    EXPECT_EQ(MusicOrder(), 1) << "the test that ended the loop saw order 1";

    // Entered past its end position (order 1 > 0, and 1 > -1): one frame.
    for (std::int16_t end : {0, -1}) {
        int frames = 0;
        RunFrames("test", end, [&] { ++frames; });
        EXPECT_EQ(frames, 1) << "end position " << end;
    }
    // At its end position the loop goes on.
    EXPECT_FALSE(PartShouldEnd(1));
}

TEST_F(FrameLoopTest, TheOrderIsReadUnsignedAndTheEndPositionSigned)
{
    StartSong(ManyOrdersModule());
    while (MusicOrder() < 200) {
        // Stops the wait if the song starts over, since it might otherwise never see an order of
        // 200.
        ASSERT_EQ(MusicLoops(255), 0) << "the song wrapped before order 200";
        AdvanceVirtualClock();
    }
    const int order = MusicOrder();
    ASSERT_LT(order, 220);
    // Read as a signed byte, order 200 would be -56 and would not be past 150.
    EXPECT_TRUE(PartShouldEnd(150)) << "order " << order;
    EXPECT_TRUE(PartShouldEnd(static_cast<std::int16_t>(order - 1)));
    EXPECT_FALSE(PartShouldEnd(static_cast<std::int16_t>(order)));
    // Cut to a signed byte, 255 would become -1 and every order would be past it.
    EXPECT_FALSE(PartShouldEnd(255));
    EXPECT_TRUE(PartShouldEnd(-1));
    // Taken as unsigned, this would be 32768, which no order passes.
    EXPECT_TRUE(PartShouldEnd(-32768));
}

TEST_F(FrameLoopTest, TheLastEffectEndsWhenTheSongWrapsWhateverTheOrder)
{
    StartSong(FourteenChannelModule());
    std::vector<int> loops;
    int lastOrder = 0;
    // With an end position of -1 even order 0 is past the end, so under OrderPassed this loop
    // would stop after one frame. Running through all the orders shows that SongWrapped ignores
    // the position.
    RunFrames(
        "test", -1,
        [&] {
            loops.push_back(MusicLoops(255));
            lastOrder = MusicOrder();
        },
        EndRule::SongWrapped);
    ASSERT_GT(loops.size(), 800u) << "four orders of 3.2 s";
    for (std::size_t i = 0; i < loops.size(); ++i) ASSERT_EQ(loops[i], 0) << "frame " << i;
    EXPECT_EQ(lastOrder, static_cast<int>(FixtureOrders.size()) - 1);
    EXPECT_EQ(MusicLoops(255), 1);
}

// The child exits with 0 only if all conditions hold; otherwise the code carries the counts, as 10
// + 3 + 5 = 18 for three frames and one later frame. Order 0 is not past 30 and no key waits, so
// only the request can end the loop.
TEST_F(FrameLoopTest, ARequestedRunEndEndsTheLoopAfterThatFrameAndTheLaterLoopsShowNone)
{
    StartSong(FourteenChannelModule());
    // The request stays for the rest of the process: a child makes it.
    EXPECT_EXIT(
        {
            int frames = 0;
            RunFrames("test", 30, [&] {
                // The request comes from inside the third frame, which still counts; a fourth
                // would show that the loop missed it.
                if (++frames == 3) RequestRunEnd(1);
            });
            int later = 0;
            RunFrames("test", 30, [&] { ++later; });
            const bool keyLeft = KeyHit();
            std::exit(frames == 3 && later == 0 && PartShouldEnd(30) && !keyLeft ? 0 : 10 + frames + 5 * later);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
