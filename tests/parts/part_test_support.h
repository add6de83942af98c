// Set-up shared by the effects' tests: the platform started without a
// window, sound card or real clock; the pages taken; files written; a fresh
// TempDir; and the fixture song playing on the first sound card.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "engine/texture.h"
#include "gdm/test_modules.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/real_math.h"
#include "platform/keyboard.h"
#include "platform/platform_start.h"
#include "platform/program_settings.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

inline void StartHeadless()
{
    StartPlatform({.video = "none", .audio = AudioBackend::None, .virtualClock = true});
}

// The four pages and TexPage, each taken unless it is already there.
inline void TakePages()
{
    for (Page** page : {&PageA, &PageB, &PageC, &PageD}) {
        if (!*page) AllocPage(*page);
    }
    if (!TexPage) AllocTexture(TexPage);
}

// The pages and the row offsets of a 320-byte row, as the run's set-up
// leaves them.
inline void TakePagesAndRowOffsets()
{
    TakePages();
    BuildRowOffsets(RowOffset, 320);
}

inline void WriteFile(const std::string& path, const std::uint8_t* bytes, std::size_t size)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// A fresh /tmp/<name>-XXXXXX made TempDir; its path goes into dir. Call
// through ASSERT_NO_FATAL_FAILURE.
inline void MakeTempDir(const std::string& name, std::string& dir)
{
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    TempDir = ShortString(dir + "/");
}

// The driver file and the fixture module written into TempDir, the first
// card chosen in the sound set-up and the module loaded, as the run does.
// Call through ASSERT_NO_FATAL_FAILURE.
inline void StartFixtureMusic()
{
    WriteFile(TempDir.str() + "GUS.MSE", BuiltinFiles[1].bytes, BuiltinFiles[1].size);
    const std::vector<std::uint8_t> module = WriteGdm(FourteenChannelModule());
    WriteFile(TempDir.str() + "module.tmp", module.data(), module.size());
    NoSound = false;
    PushKey('1');
    SoundSetup();
    ASSERT_FALSE(NoSound);
    LoadMusic((TempDir + "module.tmp").view());
}

// The song stopped, the sound released and the two files removed again.
inline void StopFixtureMusic()
{
    StopMusic();
    ReleaseSound();
    std::remove((TempDir.str() + "GUS.MSE").c_str());
    std::remove((TempDir.str() + "module.tmp").c_str());
}

struct PaletteEntry {
    int entry;
    std::uint8_t r, g, b;
};

// SavedPalette holds these entries.
inline void ExpectSavedEntries(std::initializer_list<PaletteEntry> entries)
{
    for (const PaletteEntry& e : entries) {
        EXPECT_EQ(SavedPalette[3 * e.entry], e.r) << e.entry;
        EXPECT_EQ(SavedPalette[3 * e.entry + 1], e.g) << e.entry;
        EXPECT_EQ(SavedPalette[3 * e.entry + 2], e.b) << e.entry;
    }
}

// The display shows SavedPalette as it stands.
inline void ExpectShowsSavedPalette()
{
    std::uint8_t shown[PaletteBytes];
    ReadPalette(shown);
    EXPECT_TRUE(std::equal(shown, shown + PaletteBytes, SavedPalette));
}

// A page of one value everywhere, behind the picture too.
inline std::unique_ptr<Page> FilledPage(std::uint8_t value)
{
    auto page = std::make_unique<Page>();
    page->bytes.fill(value);
    return page;
}

// A page of noise over every byte value, the same for the same seed.
inline std::unique_ptr<Page> NoisePage(std::uint32_t seed)
{
    auto page = std::make_unique<Page>();
    std::mt19937 random(seed);
    for (auto& b : page->bytes) b = static_cast<std::uint8_t>(random());
    return page;
}

// The offset of a picture's pixel.
inline std::uint16_t At(int row, int column)
{
    return static_cast<std::uint16_t>(320 * row + column);
}

// The page as a table's block, taking the block the first time.
inline void ParkPage(std::uint16_t& block, const Page& page)
{
    if (block == 0) block = XmsAlloc(65);
    ASSERT_NE(block, 0);
    PushPage(page, PageBytes, block);
}

// Round(x r[0] + y r[1] + z r[2]) with the sum in extended precision, left
// to right: the projections' own form, which their rounding in double must
// give.
inline std::int32_t ExtendedRoundDot(const float* r, std::int16_t x, std::int16_t y, std::int16_t z)
{
    const long double lx = x, ly = y, lz = z;
    return Round(lx * r[0] + ly * r[1] + lz * r[2]);
}
