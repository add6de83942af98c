// Loading the module through the kit and following the song on the
// virtual clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "gdm/test_modules.h"
#include "platform/kit.h"
#include "platform/program_settings.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"
#include "sound/sound_test_support.h"

namespace {

// Checks the music layer on top of a started kit: loading a module from disk, reading order, row
// and wrap count while the clock runs, and ending the program when a load fails. SetUp sets the
// shared TempDir and NoSound and starts the kit, which LoadMusic then uses. A successful load
// leaves the file's header in the global ModuleHeader and deletes the file, so tests write the
// module again before each load. Failing loads end the process and therefore run in death-test
// children.
class MusicTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = MakeTestDirectory();
        TempDir = ShortString(dir_);
        NoSound = false;
        WriteBytes(dir_ + "gus.mse", GoodDriverFile());
        std::uint16_t base = 0xFFFF;
        std::uint8_t irq = 255, dma = 255;
        // The file was written in small letters and is opened in capitals, so each of these tests
        // also relies on the kit finding it regardless of case.
        ASSERT_EQ(KitStart(dir_ + "GUS.MSE", 0, 45, 4096, base, irq, dma), 0);
    }
    void TearDown() override { KitRelease(); }

    std::string ModulePath() const { return dir_ + "module.tmp"; }
    std::string dir_;
};

TEST_F(MusicTest, LoadingCountsTheChannelsAndDeletesTheFile)
{
    struct Case {
        const char* what;
        GdmModule module;
        int channels;
    };
    const Case cases[] = {
        {"fourteen channels", FourteenChannelModule(), FixtureChannels},
        {"all 255", UnusedChannelsModule(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> file = WriteGdm(c.module);
        WriteBytes(ModulePath(), file);
        LoadMusic(ModulePath());
        // The count is taken from two sides, the kit's open output and the header's channel table,
        // and both must agree, even at 0.
        EXPECT_EQ(KitOutputChannels(), c.channels);
        EXPECT_EQ(UsedChannels(ModuleHeader), c.channels);
        EXPECT_FALSE(PathExists(ModulePath())) << "module.tmp is deleted once loaded";
        EXPECT_EQ(std::memcmp(ModuleHeader, file.data(), ModuleHeaderBytes), 0) << "the header is the file's own";
        StopMusic();
    }
}

TEST_F(MusicTest, PositionsFollowTheVirtualClockAndTheSongWraps)
{
    WriteBytes(ModulePath(), WriteGdm(FourteenChannelModule()));
    LoadMusic(ModulePath());
    // The clock need not stand at 0 when a test begins, so all times are measured from here.
    const double start = ClockSeconds();
    const double songSeconds = FixtureOrders.size() * FixturePatternSeconds;
    int checked = 0;
    int lastLoops = 0;
    // Stays negative if no wrap is seen, which makes the final comparison fail.
    double wrappedAt = -1;
    // The extra second carries the run past the wrap, so the frames after it are checked too.
    while (ClockSeconds() < start + songSeconds + 1.0) {
        double elapsed = ClockSeconds() - start;
        double rows = elapsed / FixtureRowSeconds;
        // A frame right at a row's start may see either row.
        double intoRow = rows - std::floor(rows);
        std::uint8_t row = MusicRow();
        std::uint8_t order = MusicOrder();
        std::uint8_t loops = MusicLoops(255);
        if (loops != lastLoops) {
            wrappedAt = elapsed;
            lastLoops = loops;
        }
        // Skips a twentieth of a row at each end, where rounding could put the frame in the
        // neighbouring row.
        if (intoRow > 0.05 && intoRow < 0.95) {
            auto totalRows = static_cast<long>(rows);
            // Whole patterns played, taken round the order list: when totalRows equals GdmRows the
            // song is at order 1, row 0, and after the last order it is back at 0.
            long expectedOrder = (totalRows / GdmRows) % static_cast<long>(FixtureOrders.size());
            ASSERT_EQ(row, totalRows % GdmRows) << "at " << elapsed << " s";
            ASSERT_EQ(order, expectedOrder) << "at " << elapsed << " s";
            ASSERT_EQ(loops, elapsed < songSeconds ? 0 : 1) << "at " << elapsed << " s";
            ++checked;
        }
        AdvanceVirtualClock();
    }
    // 13.8 s make about 966 frames, of which the skipped tenth leaves roughly 870, so 700 allows
    // some slack.
    EXPECT_GT(checked, 700);  // 13.8 s at 70 frames a second, less the frames at row starts
    EXPECT_EQ(lastLoops, 1);
    // The wrap is noticed at the first frame after it, up to 1/70 s (0.014 s) late; 0.03 leaves
    // room for two frames.
    EXPECT_NEAR(wrappedAt, songSeconds, 0.03) << "the wrap count turns 1 as the last order wraps to the first";
}

TEST_F(MusicTest, StopFreezesThePositionAndReleaseTwiceIsHarmless)
{
    WriteBytes(ModulePath(), WriteGdm(FourteenChannelModule()));
    LoadMusic(ModulePath());
    RunClockTo(ClockSeconds() + 4.0);
    std::uint8_t order = MusicOrder();
    std::uint8_t row = MusicRow();
    EXPECT_EQ(order, 1);
    StopMusic();
    RunClockTo(ClockSeconds() + 2.0);
    EXPECT_EQ(MusicOrder(), order);
    // The row is the finer check, since two more seconds need not carry the song into another
    // pattern.
    EXPECT_EQ(MusicRow(), row);
    ReleaseSound();
    ReleaseSound();
    // The last order can still be read once the sound is released. TearDown then releases the kit
    // once more.
    EXPECT_EQ(MusicOrder(), order);
}

using MusicDeathTest = MusicTest;

// GoogleTest runs suites whose names end in DeathTest before the others, hence the second name for
// the same fixture.
TEST_F(MusicDeathTest, BadModulesEndWithTheirMessageAndLeaveTheFile)
{
    std::vector<std::uint8_t> good = WriteGdm(FourteenChannelModule());
    std::vector<std::uint8_t> slow = good;
    slow[115] = 0;  // BPM 0
    std::vector<std::uint8_t> xm(good.size(), 0);
    // Copies the 17 characters without the terminating zero; the rest of the file stays zero.
    std::memcpy(xm.data(), "Extended Module: ", 17);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "Bad file format ID string"},
        {"another format", xm, "Bad file format ID string"},
        {"header cut", {good.begin(), good.begin() + 100}, "Module is corrupt"},
        {"samples cut", {good.begin(), good.end() - 1}, "Module is corrupt"},
        {"BPM out of range", slow, "Module is corrupt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(ModulePath(), c.bytes);
        EXPECT_EXIT(
            {
                ConsoleToStandardError();
                LoadMusic(ModulePath());
                std::exit(98);
            },
            testing::ExitedWithCode(0), std::string("^\n") + c.message + "\n$");
        // The child shares the disk with the test, so a deletion made there would show here.
        EXPECT_TRUE(PathExists(ModulePath())) << "a module that did not load is left in place";
    }
    // The last bad module is still in place and has to go before the missing file can be tried.
    std::remove(ModulePath().c_str());
    EXPECT_EXIT(
        {
            ConsoleToStandardError();
            LoadMusic(ModulePath());
            std::exit(98);
        },
        testing::ExitedWithCode(0), "^\nModule does not exist\n$");
}

TEST_F(MusicDeathTest, AModuleThatCannotBeDeletedIsARuntimeError)
{
    // A directory its user may read but not change; root, who may change
    // anything, plays the part of an ordinary user in the dying child.
    std::string locked = dir_ + "locked/";
    ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
    WriteBytes(locked + "module.tmp", WriteGdm(FourteenChannelModule()));
    // Deleting a file needs write permission on its directory, not on the file. Mode 0555 still
    // lets the module be found and read, so loading gets as far as the deletion.
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    ASSERT_EQ(chmod((locked + "module.tmp").c_str(), 0444), 0);
    if (geteuid() == 0) {
        // The child's other user must be able to pass through the test directory to reach the
        // locked one.
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    }
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(97);
            ConsoleToStandardError();
            LoadMusic(locked + "module.tmp");
            std::exit(98);
        },
        testing::ExitedWithCode(EACCES), "Runtime error 13");
    // Gives back write permission so that the directory's contents can be removed later.
    chmod(locked.c_str(), 0700);
}

}  // namespace
