// The kit below the sound set-up: its driver file, its module checks under
// damaged input, and what its mixer actually puts out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "gdm/test_modules.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "platform/timer.h"
#include "sound/sound_test_support.h"

namespace {

// Drives the kit from its start to its release, writing files into a fresh test directory and
// comparing the returned codes with expected ones. A driver start must succeed before a module can
// be loaded, so the fixture starts the kit with a good driver for each module test and releases it
// afterwards. Load writes the bytes, opens them and keeps the header the kit hands back, from
// which the channel count for playing is taken. Time moves only when a test runs the clock
// forward.
std::uint16_t StartWith(const std::string& name, std::uint32_t offset = 0)
{
    std::uint16_t base = 0xFFFF;
    std::uint8_t irq = 255, dma = 255;
    return KitStart(name, offset, 45, 4096, base, irq, dma);
}

TEST(KitStart, DriverFiles)
{
    std::string dir = MakeTestDirectory();
    std::vector<std::uint8_t> good = GoodDriverFile();
    // Seven filler bytes stand before the driver, so the same file is good when opened at offset 7
    // and foreign at offset 0.
    std::vector<std::uint8_t> shifted(7 + good.size(), 0xEE);
    std::copy(good.begin(), good.end(), shifted.begin() + 7);
    std::vector<std::uint8_t> version = good;
    version[16] = 2;
    std::vector<std::uint8_t> noRate = good;
    std::memset(&noRate[50], 0, 4);
    std::vector<std::uint8_t> sixChannels = good;
    sixChannels[60] = 6;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* openAs;
        std::uint32_t offset;
        std::uint16_t code;
    };
    // Two kinds of refusal are kept apart. A file that cannot be opened, or ends after 30 bytes,
    // is a read failure; one whose contents do not identify a usable driver is foreign, and the
    // empty file counts as that too.
    const Case cases[] = {
        {"the kit's driver", good, "gus.mse", 0, 0},
        {"named in other letters", good, "GUS.MSE", 0, 0},
        {"at an offset", shifted, "gus.mse", 7, 0},
        {"wrong offset", shifted, "gus.mse", 0, KitForeignDriver},
        {"missing", good, "sb16.mse", 0, KitDriverReadFailure},
        {"empty name", good, "", 0, KitDriverReadFailure},
        {"empty file", {}, "gus.mse", 0, KitForeignDriver},
        {"cut after its identification", {good.begin(), good.begin() + 30}, "gus.mse", 0, KitDriverReadFailure},
        {"later format", version, "gus.mse", 0, KitForeignDriver},
        {"no mixing rate", noRate, "gus.mse", 0, KitForeignDriver},
        {"six output channels", sixChannels, "gus.mse", 0, KitForeignDriver},
        {"a module", WriteGdm(FourteenChannelModule()), "gus.mse", 0, KitForeignDriver},
    };
    for (const Case& c : cases) {
        WriteBytes(dir + "gus.mse", c.bytes);
        // An empty openAs must reach the kit as an empty name; with dir put in front it would name
        // the directory instead.
        std::string name = *c.openAs ? dir + c.openAs : "";
        EXPECT_EQ(StartWith(name, c.offset), c.code) << c.what;
        // Runs after refused starts as well, so each case begins with the kit released.
        KitRelease();
    }
}

TEST(KitStart, SettingsLeftToDetectionTakeTheDriversValues)
{
    std::string dir = MakeTestDirectory();
    WriteBytes(dir + "gus.mse", GoodDriverFile());
    // Only the irq is left at 255 here. The base 0x240 and dma 3 are given and must come back
    // unchanged, while the irq is filled in with the driver's 9.
    std::uint16_t base = 0x240;
    std::uint8_t irq = 255, dma = 3;
    ASSERT_EQ(KitStart(dir + "gus.mse", 0, 45, 4096, base, irq, dma), 0);
    EXPECT_EQ(base, 0x240);
    EXPECT_EQ(irq, 9);
    EXPECT_EQ(dma, 3);
    EXPECT_EQ(KitMixRate(), 44100);
    EXPECT_TRUE(KitErrorDetail().empty());
    EXPECT_FALSE(EmsPresent());
    KitRelease();
}

class KitModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = MakeTestDirectory();
        WriteBytes(dir_ + "gus.mse", GoodDriverFile());
        ASSERT_EQ(StartWith(dir_ + "gus.mse"), 0);
    }
    void TearDown() override { KitRelease(); }

    std::uint16_t Load(const std::vector<std::uint8_t>& bytes, std::uint32_t offset = 0)
    {
        WriteBytes(dir_ + "m.gdm", bytes);
        InputFile file;
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // so cannot stand in a function that returns a code.
        EXPECT_TRUE(file.Open(dir_ + "m.gdm"));
        std::uint16_t flags = 0;
        // The fill wipes out the header of an earlier load, so a later comparison cannot pass on
        // bytes left over from it.
        std::memset(header_, 0xAA, sizeof header_);
        std::uint16_t code = KitLoadModule(file, offset, flags, header_);
        EXPECT_EQ(flags, 0);
        return code;
    }

    // Plays a second of the loaded song, on the silent path.
    void PlayASecond()
    {
        KitStartOutput(UsedFromHeader(), 0);
        KitStartMusic();
        RunClockTo(ClockSeconds() + 1.0);
        KitRow();
        KitStopMusic();
        KitStopOutput();
        KitFreeModule();
    }

    std::uint8_t UsedFromHeader() const
    {
        int used = 0;
        // A table entry of 255 marks an unused channel; each other entry adds one to the count.
        for (int i = 0; i < KitChannelTableEntries; ++i) used += header_[KitChannelTableOffset + i] != 255;
        return static_cast<std::uint8_t>(used);
    }

    std::string dir_;
    std::uint8_t header_[KitModuleHeaderBytes];
};

TEST_F(KitModuleTest, DamagedAndForeignFilesGiveTheirCodes)
{
    const std::vector<std::uint8_t> good = WriteGdm(FourteenChannelModule());
    // Copies the good file anew for each call, so a case differs from the fixture in exactly one
    // byte.
    auto spoiled = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::vector<std::uint8_t> shifted(5 + good.size(), 0);
    std::copy(good.begin(), good.end(), shifted.begin() + 5);
    std::string text = "This is a text file, not a module.\n";
    // libxmp tries its other readers first: with a MOD signature where a MOD
    // file has one, and long enough for a MOD's 128 patterns, it reads the
    // GDM file as a MOD.
    std::vector<std::uint8_t> modSignature = good;
    modSignature.resize(1084 + 128 * 64 * 6 * 4);
    std::copy_n("6CHN", 4, modSignature.begin() + 1080);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t offset;
        std::uint16_t code;
    };
    // The values sit just outside what is accepted. Cutting at 156 bytes ends the header one byte
    // early. The stored pattern and sample counts are one less than the real ones, so 254 stands
    // for 255. The fixture has patterns 0 to 2, so an order naming 3 points past the last.
    const Case cases[] = {
        {"the fixture", good, 0, 0},
        {"the fixture at an offset", shifted, 5, 0},
        {"empty", {}, 0, KitModuleNotGdm},
        {"text", {text.begin(), text.end()}, 0, KitModuleNotGdm},
        {"offset past the end", good, static_cast<std::uint32_t>(good.size() + 10), KitModuleNotGdm},
        {"no GMFS", spoiled(72, 'X'), 0, KitModuleNotGdm},
        {"three bytes of the id", {good.begin(), good.begin() + 3}, 0, KitModuleNotGdm},
        {"header cut", {good.begin(), good.begin() + 156}, 0, KitModuleCorrupt},
        {"patterns cut", {good.begin(), good.begin() + 300}, 0, KitModuleCorrupt},
        {"last sample byte missing", {good.begin(), good.end() - 1}, 0, KitModuleCorrupt},
        {"pan 17", spoiled(81, 17), 0, KitModuleCorrupt},
        {"master volume 65", spoiled(113, 65), 0, KitModuleCorrupt},
        {"tempo 0", spoiled(114, 0), 0, KitModuleCorrupt},
        {"BPM 31", spoiled(115, 31), 0, KitModuleCorrupt},
        {"order names pattern 3 of 3", spoiled(157 + 2, 3), 0, KitModuleCorrupt},
        {"order list past the end", spoiled(121, 0x7F), 0, KitModuleCorrupt},
        {"255 patterns", spoiled(127, 254), 0, KitModuleCorrupt},
        {"255 samples", spoiled(136, 254), 0, KitModuleCorrupt},
        {"pattern length 1", spoiled(157 + 4, 1), 0, KitModuleCorrupt},
        {"a MOD signature at 1080", modSignature, 0, KitModuleNotGdm},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.bytes, c.offset), c.code) << c.what;
        KitFreeModule();
    }
    // After all those refusals the same running kit must still take the good file, and hand back
    // its header byte for byte.
    ASSERT_EQ(Load(good), 0);
    EXPECT_EQ(std::memcmp(header_, good.data(), KitModuleHeaderBytes), 0);
    EXPECT_EQ(UsedFromHeader(), FixtureChannels);
}

TEST_F(KitModuleTest, EveryCutOfTheFileIsRefused)
{
    const std::vector<std::uint8_t> good = WriteGdm(FourteenChannelModule());
    // Covers each length from 0 to one byte short of the whole. Both codes are allowed because the
    // answer depends on where the cut falls: three bytes do not show the id, while 156 show it but
    // not a full header.
    for (std::size_t size = 0; size < good.size(); ++size) {
        std::uint16_t code = Load({good.begin(), good.begin() + static_cast<long>(size)});
        ASSERT_TRUE(code == KitModuleCorrupt || code == KitModuleNotGdm) << size << " bytes gave " << code;
    }
}

TEST_F(KitModuleTest, DamagedBytesNeverCrashTheLoaderOrThePlayer)
{
    const std::vector<std::uint8_t> good = WriteGdm(FourteenChannelModule());
    // The fixed seed repeats the same damage on each run, so a trial number in a failure message
    // can be reproduced.
    std::mt19937 random(1234);
    int loaded = 0;
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<std::uint8_t> bytes = good;
        // Between 1 and 8 writes. Two may hit the same byte, or write the value already there, so
        // a trial can change fewer bytes than that, or none.
        int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i) {
            bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
        }
        std::uint16_t code = Load(bytes);
        ASSERT_TRUE(code == 0 || code == KitModuleCorrupt || code == KitModuleNotGdm) << "trial " << trial;
        if (code == 0) {
            ++loaded;
            // Only trials 0, 10, 20 and so on are played, and only if they loaded, which keeps it
            // to 30 seconds of song at most.
            if (trial % 10 == 0) {
                PlayASecond();
            }
        }
        KitFreeModule();
    }
    // Without a single successful load, the trials would have tried nothing but refusals.
    EXPECT_GT(loaded, 0) << "damage inside patterns and samples still plays";
}

TEST_F(KitModuleTest, PlayerStopsAndFreesInAnyOrder)
{
    ASSERT_EQ(Load(WriteGdm(FourteenChannelModule())), 0);
    // Frees the module while its music runs, frees it again, and only then stops the music, so
    // each call meets a state its usual order would not give.
    KitStartMusic();
    KitFreeModule();
    KitFreeModule();
    KitStopMusic();
    KitStartMusic();  // nothing loaded: nothing plays
    RunClockTo(ClockSeconds() + 0.5);
    EXPECT_EQ(KitRow(), 0);
    // The kit must still be usable afterwards. This module has no used channels, so output is
    // started with a count of 0.
    ASSERT_EQ(Load(WriteGdm(UnusedChannelsModule())), 0);
    PlayASecond();
}

}  // namespace
