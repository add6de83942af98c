// The song's place on the silent path, which mixes what nobody hears more
// cheaply than aloud: at every time the clock gives, the order, row and wrap
// count must be those of the song mixed aloud up to that very sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/builtin_lookup.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_test_support.h"

namespace {

struct Place {
    std::uint8_t order, row, loops;
    bool operator==(const Place&) const = default;
};

// What the parts ask.
Place AskedPlace()
{
    return {KitOrder(255), KitRow(), MusicLoops(255)};
}

std::string Describe(const Place& p)
{
    return "order " + std::to_string(p.order) + " row " + std::to_string(p.row) + " loops " + std::to_string(p.loops);
}

struct Step {
    double seconds;  // of the clock, the music having started at 0
    Place place;
};

// The program's own driver file and song, the song started afresh in a new
// player on the silent platform, with the clock at 0.
class SilentSongTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = MakeTestDirectory();
        WriteBytes(dir_ + "gus.mse", BuiltinBytes("gus.mse"));
        WriteBytes(dir_ + "module.tmp", BuiltinBytes("module.tmp"));
        std::uint16_t base = 0xFFFF;
        std::uint8_t irq = 255, dma = 255;
        ASSERT_EQ(KitStart(dir_ + "gus.mse", 0, 45, 4096, base, irq, dma), 0);
    }
    void TearDown() override
    {
        KitRelease();
        UseVirtualClock(70);
    }

    void StartSong(std::uint32_t framesPerSecond)
    {
        UseVirtualClock(framesPerSecond);
        InputFile file;
        ASSERT_TRUE(file.Open(dir_ + "module.tmp"));
        std::uint16_t flags = 0;
        std::uint8_t header[KitModuleHeaderBytes];
        ASSERT_EQ(KitLoadModule(file, 0, flags, header), 0);
        KitStartOutput(UsedChannels(header), 0);
        KitStartMusic();
    }

    // The song mixed aloud, in a new player, up to each step's sample: the
    // first step whose place differs, or none. The clock stands still, so
    // that nothing is mixed behind the test's back.
    void ExpectSameAsMixedAloud(const std::vector<Step>& steps)
    {
        StartSong(70);
        const double rate = KitMixRate();
        constexpr std::uint64_t Chunk = 4096;
        std::vector<std::int16_t> samples(2 * Chunk);
        std::uint64_t mixed = 0;
        for (const Step& step : steps) {
            const auto target = static_cast<std::uint64_t>(std::floor(step.seconds * rate));
            while (mixed < target) {
                const std::uint64_t frames = std::min(target - mixed, Chunk);
                KitMix(samples.data(), static_cast<int>(frames));
                mixed += frames;
            }
            const Place aloud = AskedPlace();
            if (aloud != step.place) {
                ADD_FAILURE() << "at sample " << target << " (" << step.seconds << " s) silent gives "
                              << Describe(step.place) << ", mixed aloud " << Describe(aloud);
                return;
            }
        }
    }

    std::string dir_;
};

// The places seen at each frame of a clock of fps frames a second, from the
// start for `seconds`, or until the song has wrapped.
std::vector<Step> PlacesAtEveryFrame(double seconds)
{
    std::vector<Step> steps;
    while (ClockSeconds() < seconds) {
        AdvanceVirtualClock();
        steps.push_back({ClockSeconds(), AskedPlace()});
        if (steps.back().place.loops != 0) break;
    }
    return steps;
}

// How often the row changes along the steps.
int RowChanges(const std::vector<Step>& steps)
{
    int changes = 0;
    for (std::size_t i = 1; i < steps.size(); ++i) changes += steps[i].place.row != steps[i - 1].place.row;
    return changes;
}

TEST_F(SilentSongTest, TheWholeSongAtTheShowsFrameRates)
{
    for (std::uint32_t fps : {70u, 60u}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        StartSong(fps);
        const std::vector<Step> steps = PlacesAtEveryFrame(1000);
        ASSERT_EQ(steps.back().place.loops, 1) << "the song wraps";
        EXPECT_GT(RowChanges(steps), 1000);
        ExpectSameAsMixedAloud(steps);
    }
}

// A clock of one frame a sample: each row change on its very sample, at
// the start and across the wrap, the way to the wrap taken in one leap.
TEST_F(SilentSongTest, EverySampleAtTheStartAndAcrossTheWrap)
{
    StartSong(70);
    const double wrapSeconds = PlacesAtEveryFrame(1000).back().seconds;
    ASSERT_GT(wrapSeconds, 10);

    StartSong(44100);
    std::vector<Step> steps = PlacesAtEveryFrame(4);
    EXPECT_GT(RowChanges(steps), 20);
    SleepMilliseconds(static_cast<std::uint32_t>(1000 * (wrapSeconds - 4 - ClockSeconds())));
    steps.push_back({ClockSeconds(), AskedPlace()});
    const std::vector<Step> end = PlacesAtEveryFrame(wrapSeconds + 1);
    ASSERT_EQ(end.back().place.loops, 1) << "the song wraps";
    EXPECT_GT(RowChanges(end), 20);
    steps.insert(steps.end(), end.begin(), end.end());
    ExpectSameAsMixedAloud(steps);
}

}  // namespace
