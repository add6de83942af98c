// The title lines trade places on the music: never during order 0, and
// from order 1 on exactly on the rows whose bit 3 is clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "driver/builtin_data.h"
#include "gdm/test_modules.h"
#include "gfx/pages.h"
#include "parts/glowing_title.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/options.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"
#include "title_frames.h"

namespace {

void WriteFile(const std::string& path, const std::uint8_t* bytes, std::size_t size)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

TEST(GlowingTitleMusic, LinesTradePlacesOnTheRowsOfTheSecondOrderOn)
{
    char program[] = "demo", video[] = "--video=none", audio[] = "--audio=none", clock[] = "--clock=virtual";
    char* argv[] = {program, video, audio, clock, nullptr};
    StartPlatform(ParsePlatformOptions(4, argv));
    if (!PageD) AllocPage(PageD);
    if (!PageC) AllocPage(PageC);
    PageC->bytes.fill(0);
    MakeBlockFont(*PageD);
    const Page plain = ExpectedTitleFrame(*PageD, false), swapped = ExpectedTitleFrame(*PageD, true);
    ASSERT_FALSE(SamePicture(plain, swapped));

    char dir[] = "/tmp/title-music-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    TempDir = ShortString(std::string(dir) + "/");
    WriteFile(TempDir.str() + "GUS.MSE", BuiltinFiles[1].bytes, BuiltinFiles[1].size);
    const std::vector<std::uint8_t> module = WriteGdm(FourteenChannelModule());
    WriteFile(TempDir.str() + "module.tmp", module.data(), module.size());
    NoSound = false;
    PushKey('1');
    SoundSetup();
    ASSERT_FALSE(NoSound);
    LoadMusic((TempDir + "module.tmp").view());

    int plainFrames = 0, swappedFrames = 0;
    while (ClockSeconds() < 2 * kFixturePatternSeconds) {
        SetTicks(0);
        Randomize(1);
        const std::uint32_t callsBefore = KitCallCount();
        GlowingTitleFrame();
        const std::uint32_t calls = KitCallCount() - callsBefore;
        const std::uint8_t order = MusicOrder(), row = MusicRow();
        const bool shouldSwap = order > 0 && (row & 8) == 0;
        // The row is read twice; the order only when the row test passes.
        ASSERT_EQ(calls, (row & 8) == 0 ? 3u : 2u) << "order " << int(order) << " row " << int(row);
        ASSERT_TRUE(SamePicture(*PageC, shouldSwap ? swapped : plain))
            << "order " << int(order) << " row " << int(row) << " at " << ClockSeconds() << " s";
        ++(shouldSwap ? swappedFrames : plainFrames);
        AdvanceVirtualClock();
    }
    // Half the rows of order 1 and all of order 0 keep the lines in place.
    EXPECT_GT(swappedFrames, 100);
    EXPECT_GT(plainFrames, 2 * swappedFrames);
    StopMusic();
    ReleaseSound();
    std::remove((TempDir.str() + "GUS.MSE").c_str());
    rmdir(dir);
}

}  // namespace
