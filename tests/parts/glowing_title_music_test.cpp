// The title lines trade places on the music: never during order 0, and
// from order 1 on exactly on the rows whose bit 3 is clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "driver/builtin_data.h"
#include "gdm/test_modules.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "parts/glowing_title.h"
#include "platform/keyboard.h"
#include "platform/options.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

namespace {

void WriteFile(const std::string& path, const std::uint8_t* bytes, std::size_t size)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// The frame at T = 0 in one arrangement of the title lines.
Page ExpectedFrame(bool swapped)
{
    Page page{};
    DrawText("INTRO", 106, 40, *PageD, page, 127);
    if (swapped) {
        DrawText("  KALVERN", 61, 130, *PageD, page, 127);
        DrawText("GRAVOSPLINE 32", 43, 110, *PageD, page, 127);
    } else {
        DrawText("  KALVERN", 61, 110, *PageD, page, 127);
        DrawText("GRAVOSPLINE", 61, 130, *PageD, page, 127);
    }
    BlurPage8(page);
    return page;
}

bool Shows(const Page& expected)
{
    return std::equal(expected.data(), expected.data() + PictureBytes, PageC->data());
}

TEST(GlowingTitleMusic, LinesTradePlacesOnTheRowsOfTheSecondOrderOn)
{
    char program[] = "demo", video[] = "--video=none", audio[] = "--audio=none", clock[] = "--clock=virtual";
    char* argv[] = {program, video, audio, clock, nullptr};
    StartPlatform(ParsePlatformOptions(4, argv));
    if (!PageD) AllocPage(PageD);
    if (!PageC) AllocPage(PageC);
    PageC->bytes.fill(0);
    // Any font will do: a block of ink in every glyph's ink area.
    FillPage(*PageD, 0);
    for (int row : {2, 8, 14, 18, 24, 30, 34, 40, 46, 50, 56, 63}) {
        for (int column = 0; column < 300; ++column) {
            if (column % 30 >= 5 && column % 30 <= 24) (*PageD)[static_cast<std::uint16_t>(320 * row + column)] = 15;
        }
    }
    const Page plain = ExpectedFrame(false), swapped = ExpectedFrame(true);
    ASSERT_FALSE(Shows(plain) && Shows(swapped));

    char dir[] = "/tmp/title-music-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    TempDir = ShortString(std::string(dir) + "/");
    WriteFile(TempDir.str() + "GUS.MSE", BuiltinFiles[1].bytes, BuiltinFiles[1].size);
    const std::vector<std::uint8_t> module = WriteGdm(FourteenChannelModule());
    WriteFile(TempDir.str() + "module.tmp", module.data(), module.size());
    PushKey('1');
    SoundSetup();
    ASSERT_FALSE(NoSound);
    LoadMusic((TempDir + "module.tmp").view());

    int plainFrames = 0, swappedFrames = 0;
    while (ClockSeconds() < 2 * kFixturePatternSeconds) {
        SetTicks(0);
        Randomize(1);
        GlowingTitleFrame();
        const std::uint8_t order = MusicOrder(), row = MusicRow();
        const bool shouldSwap = order > 0 && (row & 8) == 0;
        ASSERT_TRUE(Shows(shouldSwap ? swapped : plain))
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
