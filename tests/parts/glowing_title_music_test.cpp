// The title lines trade places on the music: never during order 0, and
// from order 1 on exactly on the rows whose bit 3 is clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "driver/builtin_data.h"
#include "gdm/test_modules.h"
#include "gfx/pages.h"
#include "part_test_support.h"
#include "parts/glowing_title.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"
#include "title_frames.h"

namespace {

TEST(GlowingTitleMusic, LinesTradePlacesOnTheRowsOfTheSecondOrderOn)
{
    StartHeadless();
    if (!PageD) AllocPage(PageD);
    if (!PageC) AllocPage(PageC);
    PageC->bytes.fill(0);
    MakeBlockFont(*PageD);
    const Page plain = ExpectedTitleFrame(*PageD, false), swapped = ExpectedTitleFrame(*PageD, true);
    ASSERT_FALSE(SamePicture(plain, swapped));

    std::string dir;
    ASSERT_NO_FATAL_FAILURE(MakeTempDir("title-music", dir));
    ASSERT_NO_FATAL_FAILURE(StartFixtureMusic());

    int plainFrames = 0, swappedFrames = 0;
    while (ClockSeconds() < 2 * FixturePatternSeconds) {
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
    StopFixtureMusic();
    rmdir(dir.c_str());
}

}  // namespace
