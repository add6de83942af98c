// The sound-card menus: their texts, the setting each key gives, the order
// in which they come, the kit's start and its failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/console.h"
#include "platform/halt.h"
#include "platform/kit.h"
#include "platform/platform_start.h"
#include "platform/program_settings.h"
#include "sound/music.h"
#include "sound/sound_setup.h"
#include "sound/sound_test_support.h"

namespace {

const char* const CardMenuText =
    "\n"
    " Select Your 32VaRe Sound Card: \n"
    "   1. Gravis Ultrasound\n"
    "   2. Sound Bl\u00e6ster 1.0   (not in compo ver)\n"
    "   3. Sound Bl\u00e6ster 2.0   (not in compo ver)\n"
    "   4. Sound Bl\u00e6ster Pro   (not in compo ver)\n"
    "   5. Sound Bl\u00e6ster 16    (not in compo ver)\n"
    "   6. Pro Audio Spectrum  (not in compo ver, ai ai ai!)\n"
    "   7. Nosound\n";
// Key n gives 200h plus n times 10h, so key 3 gives 230h.
const char* const BaseMenuText =
    "\n"
    " Select Base I/O Address: \n"
    "   1. 210h\n   2. 220h\n   3. 230h\n   4. 240h\n   5. 250h\n   6. 260h\n"
    "   Any other key for auto-detect.\n";
// The lines are not consecutive: key 3 is IRQ 5, key 4 is IRQ 7 and key 5 is IRQ 11.
const char* const IrqMenuText =
    "\n"
    " Select your 32VaRe IRQ: \n"
    "   1. IRQ 2\n   2. IRQ 3\n   3. IRQ 5\n   4. IRQ 7\n   5. IRQ 11\n   6. IRQ 12\n"
    "   Any other 32VoR key for auto-detect.\n";
// This menu has four entries, so keys 5 and 6, which choose something in the two menus before it,
// mean auto-detect here.
const char* const DmaMenuText =
    "\n"
    " Select the 32VoR DMA Channel: \n"
    "   1. DMA Channel 1\n   2. DMA Channel 2\n   3. DMA Channel 3\n   4. DMA Channel 5\n"
    "   Any other 32VoR key for auto-detect.\n";
// SoundSetup writes this before the first menu. The tests look for it at position 0, so nothing
// may be printed ahead of it.
const char* const FirstLine = "If soundcard is not detected, please write \"DEMO -S\"\n";

// What the driver file reports for settings left to detection: values that
// no menu gives, so that detection shows.
constexpr std::uint16_t DetectedBase = 0x2A0;
// This value, the base address above and the channel below repeat what GoodDriverFile writes, so
// both places have to change together.
constexpr std::uint8_t DetectedIrq = 9;
constexpr std::uint8_t DetectedDma = 7;

// Gives each test its own directory with a working driver file, an empty key queue and the default
// settings. NoSound, AutoDetect, TempDir and the key queue are global, so without this a test
// would inherit the choices of the one before.
class SoundSetupTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = MakeTestDirectory();
        TempDir = ShortString(dir_);
        // The file name is in lower case while the card menu returns GUS.MSE. The tests that start
        // the kit with key 1 therefore also depend on the lookup accepting either case.
        WriteBytes(dir_ + "gus.mse", GoodDriverFile());
        NoSound = false;
        AutoDetect = true;
        DrainKeys();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so a kit started by a test that stopped
        // halfway does not stay active for the next one.
        KitRelease();
        DrainKeys();
        NoSound = false;
        AutoDetect = true;
    }
    std::string dir_;
};

TEST_F(SoundSetupTest, EachMenuWritesItsTextsThenReadsOneKey)
{
    struct Case {
        const char* text;
        std::function<void()> menu;
    };
    const Case cases[] = {
        {CardMenuText, [] { CardMenu(); }},
        {BaseMenuText, [] { BaseMenu(); }},
        {IrqMenuText, [] { IrqMenu(); }},
        {DmaMenuText, [] { DmaMenu(); }},
    };
    for (const Case& c : cases) {
        // 9 is an entry in none of the four menus, so every menu takes its "other key" path. The
        // second 9 shows that a menu does not read ahead.
        QueueKeys("99");
        EXPECT_EQ(CaptureConsole(c.menu), c.text);
        EXPECT_EQ(DrainKeys(), 1) << "one key read, the next one left";
    }
}

TEST_F(SoundSetupTest, CardMenuKeys)
{
    struct Case {
        char key;
        const char* name;  // after TempDir for key 1
        bool noSound;
    };
    // The last five keys are no entries. They give an empty name and must not be mistaken for
    // Nosound, which also has an empty name but sets the flag.
    const Case cases[] = {
        {'1', "GUS.MSE", false},  {'2', "SB1X.MSE", false}, {'3', "SB2X.MSE", false}, {'4', "SBPRO.MSE", false},
        {'5', "SB16.MSE", false}, {'6', "PAS.MSE", false},  {'7', "", true},          {'8', "", false},
        {'0', "", false},         {'a', "", false},         {'\x1b', "", false},      {' ', "", false},
    };
    for (const Case& c : cases) {
        // CardMenu sets the flag for key 7 but does not clear it for other keys, so without this
        // reset the case for key 8 would still see true from key 7.
        NoSound = false;
        QueueKeys(std::string(1, c.key));
        ShortString name;
        CaptureConsole([&] { name = CardMenu(); });
        std::string expected = c.key == '1' ? dir_ + c.name : c.name;
        EXPECT_EQ(name.str(), expected) << "key " << c.key;
        EXPECT_EQ(NoSound, c.noSound) << "key " << c.key;
    }
    // The loop started each case from false; starting from true shows that an unlisted key does
    // not clear the flag either.
    NoSound = true;
    QueueKeys("9");
    CaptureConsole([] { CardMenu(); });
    EXPECT_TRUE(NoSound) << "another key leaves NoSound as it was";
}

TEST_F(SoundSetupTest, BaseIrqAndDmaMenuKeys)
{
    // The position of a key in this string is its index in the three tables below. At index 4, for
    // instance, key 4 gives base 240h, IRQ 7 and DMA channel 5.
    const std::string keys = "0123456789a\x1b";
    // 0xFFFF here and 255 in the next two tables are the menus' answers for auto-detect.
    const std::uint16_t bases[] = {0xFFFF, 0x210,  0x220,  0x230,  0x240,  0x250,
                                   0x260,  0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const std::uint8_t irqs[] = {255, 2, 3, 5, 7, 11, 12, 255, 255, 255, 255, 255};
    const std::uint8_t dmas[] = {255, 1, 2, 3, 5, 255, 255, 255, 255, 255, 255, 255};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Zero occurs in none of the tables, so a variable that a menu failed to set cannot pass
        // as a right answer.
        std::uint16_t base = 0;
        std::uint8_t irq = 0, dma = 0;
        // Three copies of the key, one for each menu called below.
        QueueKeys(std::string(3, keys[i]));
        CaptureConsole([&] {
            base = BaseMenu();
            irq = IrqMenu();
            dma = DmaMenu();
        });
        EXPECT_EQ(base, bases[i]) << "key " << keys[i];
        EXPECT_EQ(irq, irqs[i]) << "key " << keys[i];
        EXPECT_EQ(dma, dmas[i]) << "key " << keys[i];
    }
}

// The titles of the menus in the order shown.
std::vector<std::string> MenuTitles(const std::string& text)
{
    std::vector<std::string> titles;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // True only when the line starts with the word after one space. Entries begin with three
        // spaces and are passed over, as are the blank line before each title and the opening
        // soundcard line.
        if (line.rfind(" Select", 0) == 0) {
            titles.push_back(line);
        }
    }
    return titles;
}

TEST_F(SoundSetupTest, KeySequencesChooseTheSettingsAndTheMenus)
{
    const std::string card = " Select Your 32VaRe Sound Card: ";
    const std::string base = " Select Base I/O Address: ";
    const std::string irq = " Select your 32VaRe IRQ: ";
    const std::string dma = " Select the 32VoR DMA Channel: ";
    struct Case {
        const char* keys;  // all typed before the set-up, as during the precalculation
        // When true, only the card menu appears and the three settings come from the driver file.
        bool autoDetect;
        bool noSound;
        // With Nosound the kit is not started, so the base stays at 0xFFFF and the next two at 255
        // instead of taking detected values.
        std::uint16_t base;
        std::uint8_t irq, dma;
        std::vector<std::string> titles;
        // Counts the typed keys that no menu consumed, which shows that a menu left out does not
        // swallow a key either.
        int keysLeft;
    };
    // In "1294" key 1 picks the Gravis, 2 gives base 220h, 9 leaves the IRQ to detection and 4
    // gives DMA channel 5. In "13452" the DMA menu gets key 5, which it does not list, so channel
    // 7 is detected and the 2 is left over. The last key string is split in two because "\x1b3"
    // would be read as one longer hexadecimal escape.
    const Case cases[] = {
        {"7", true, true, 0xFFFF, 255, 255, {card}, 0},
        {"7", false, true, 0xFFFF, 255, 255, {card}, 0},
        {"7123", false, true, 0xFFFF, 255, 255, {card}, 3},
        {"1", true, false, DetectedBase, DetectedIrq, DetectedDma, {card}, 0},
        {"12", true, false, DetectedBase, DetectedIrq, DetectedDma, {card}, 1},
        {"1294", false, false, 0x220, DetectedIrq, 5, {card, base, irq, dma}, 0},
        {"1666", false, false, 0x260, 12, DetectedDma, {card, base, irq, dma}, 0},
        {"13452", false, false, 0x230, 7, DetectedDma, {card, base, irq, dma}, 1},
        {"1x\x1b"
         "3",
         false,
         false,
         DetectedBase,
         DetectedIrq,
         3,
         {card, base, irq, dma},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("keys ") + c.keys + (c.autoDetect ? ", auto-detect" : ", by hand"));
        NoSound = false;
        AutoDetect = c.autoDetect;
        QueueKeys(c.keys);
        // The counter runs on through the whole program, so only the difference across SoundSetup
        // means anything.
        std::uint32_t callsBefore = KitCallCount();
        std::string text = CaptureConsole(SoundSetup);
        EXPECT_EQ(text.rfind(FirstLine, 0), 0u) << text;
        EXPECT_EQ(MenuTitles(text), c.titles);
        EXPECT_EQ(NoSound, c.noSound);
        EXPECT_EQ(BaseAddr, c.base);
        EXPECT_EQ(IrqLine, c.irq);
        EXPECT_EQ(DmaChannel, c.dma);
        // Besides checking the count this empties the queue, so that leftover keys do not answer
        // the menus of the next case.
        EXPECT_EQ(DrainKeys(), c.keysLeft);
        if (c.noSound) {
            EXPECT_EQ(KitCallCount(), callsBefore) << "no kit operation with Nosound";
            EXPECT_EQ(DriverFile.str(), "");
        } else {
            EXPECT_EQ(DriverFile.str(), dir_ + "GUS.MSE");
            EXPECT_GT(KitCallCount(), callsBefore);
            EXPECT_EQ(LoadFlags, 0) << "no expanded memory on this host";
        }
        // Ends the kit before the next case starts it again; after a Nosound case there is nothing
        // to end.
        KitRelease();
    }
}

// The silent platform of this folder, with --card=N (1 to 7) or without.
void StartWithCard(std::optional<std::uint8_t> card)
{
    // Called in the middle of tests, so it starts the platform again over the one already running
    // and then sets the card choice. An empty card returns to menus answered by keys.
    StartPlatform({.video = "none", .audio = AudioBackend::None, .virtualClock = true});
    CardChoice = card;
    SetConsoleMirror(ConsoleMirror::None, -1);
}

TEST_F(SoundSetupTest, CardOptionAnswersTheMenusAndLeavesTypedKeysWaiting)
{
    const std::string card = " Select Your 32VaRe Sound Card: ";
    // With a card option and no auto-detect all four menus are still printed, but none waits for a
    // key.
    const std::vector<std::string> byHand = {
        card, " Select Base I/O Address: ", " Select your 32VaRe IRQ: ", " Select the 32VoR DMA Channel: "};
    struct Case {
        std::uint8_t card;
        bool autoDetect;
        bool noSound;
        const char* driver;  // after TempDir for card 1
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {1, true, false, "GUS.MSE", {card}},
        {1, false, false, "GUS.MSE", byHand},
        {7, true, true, "", {card}},
        {7, false, true, "", {card}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("--card=" + std::to_string(c.card) + (c.autoDetect ? ", auto-detect" : ", by hand"));
        StartWithCard(c.card);
        NoSound = false;
        AutoDetect = c.autoDetect;
        // Typed during the precalculation; with --card it answers nothing.
        QueueKeys("2");
        // Had a menu read the waiting 2, the card would be SB1X.MSE, or the base 220h, or the IRQ
        // 3, or the channel 2. The checks below would show each of these.
        std::string text = CaptureConsole(SoundSetup);
        EXPECT_EQ(text.rfind(FirstLine, 0), 0u) << text;
        EXPECT_NE(text.find(CardMenuText), std::string::npos) << "the menu is shown as always";
        EXPECT_EQ(MenuTitles(text), c.titles);
        EXPECT_EQ(NoSound, c.noSound);
        EXPECT_EQ(DriverFile.str(), c.noSound ? std::string() : dir_ + c.driver);
        if (!c.noSound) {
            EXPECT_EQ(BaseAddr, DetectedBase) << "the following menus take their default";
            EXPECT_EQ(IrqLine, DetectedIrq);
            EXPECT_EQ(DmaChannel, DetectedDma);
        }
        EXPECT_EQ(DrainKeys(), 1);
        KitRelease();
    }
    // CardChoice is global and the fixture does not reset it. Left at 7, it would make later tests
    // ignore the keys they queue.
    StartWithCard(std::nullopt);
}

TEST_F(SoundSetupTest, CardOptionNamesEachCardOfTheMenu)
{
    const char* const drivers[] = {"GUS.MSE", "SB1X.MSE", "SB2X.MSE", "SBPRO.MSE", "SB16.MSE", "PAS.MSE"};
    for (int n = 1; n <= 6; ++n) {
        const std::string option = "--card=" + std::to_string(n);
        SCOPED_TRACE(option);
        StartWithCard(static_cast<std::uint8_t>(n));
        NoSound = false;
        // Only the menu is called, not SoundSetup, because the test directory has a driver for
        // card 1 alone and a failed kit start ends the program.
        CaptureConsole([] { DriverFile = CardMenu(); });
        EXPECT_EQ(DriverFile.str(), (n == 1 ? dir_ : std::string()) + drivers[n - 1]);
        EXPECT_FALSE(NoSound);
        EXPECT_EQ(DrainKeys(), 0) << "no key read";
    }
    StartWithCard(std::nullopt);
}

TEST_F(SoundSetupTest, NoSoundMakesThePositionQueriesLeaveTheKitAlone)
{
    QueueKeys("7");
    std::uint32_t before = KitCallCount();
    CaptureConsole(SoundSetup);
    // If Nosound was not chosen, the comparison below would say nothing about the queries, so the
    // test stops here.
    ASSERT_TRUE(NoSound);
    // The returned positions do not matter here; only the kit's call counter is looked at.
    MusicRow();
    MusicOrder();
    EXPECT_EQ(KitCallCount(), before);
}

TEST(SoundMessages, KitStartCodes)
{
    // The index is the kit's code. Codes without a text, here 0, 5, 13 and 14, give an empty
    // string.
    const char* const expected[] = {
        "",
        "Base I/O address autodetection failure",
        "IRQ level autodetection failure",
        "DMA channel autodetection failure",
        "DMA channel not supported",
        "",
        "Sound device does not respond",
        "Memory control blocks destroyed",
        "Insufficient memory for mixing buffers",
        "Insufficient memory for MSE file",
        "MSE has invalid identification string",
        "MSE disk read failure",
        "MVSOUND.SYS not loaded",
        "",
        "",
    };
    for (std::uint16_t code = 0; code < std::size(expected); ++code) {
        EXPECT_EQ(KitStartMessage(code), expected[code]) << "code " << code;
    }
    // The largest possible code lies far past the table and must still give an empty text.
    EXPECT_EQ(KitStartMessage(0xFFFF), "");
}

TEST(SoundMessages, ModuleLoadCodes)
{
    // The index is the loader's code; 7 and 8 check that codes after the last message give an
    // empty text.
    const char* const expected[] = {
        "",
        "Module is corrupt",
        "Could not autodetect module type (N/A)",
        "Bad file format ID string",
        "Insufficient memory to load module",
        "Can not unpack samples",
        "AdLib instruments not supported",
        "",
        "",
    };
    for (std::uint16_t code = 0; code < std::size(expected); ++code) {
        EXPECT_EQ(ModuleLoadMessage(code), expected[code]) << "code " << code;
    }
}

using SoundSetupDeathTest = SoundSetupTest;

// One way for the kit start to fail: the driver file is prepared as told, the keys are typed, and
// the pattern is matched against what the child process wrote to standard error.
struct FatalCase {
    const char* what;
    const char* keys;
    int driver;  // 0 good, 1 missing, 2 foreign, 3 cut short
    const char* pattern;
};

TEST_F(SoundSetupDeathTest, KitStartFailuresEndWithTheirMessageAndCodeZero)
{
    // The patterns are tied to the end of the output, so nothing may follow the message. The first
    // one is also tied to the start, which shows that the soundcard line comes first.
    const FatalCase cases[] = {
        {"Sound Blaster 1.0, no such driver here", "2", 0, "^If soundcard.*\n\nMSE disk read failure\n$"},
        {"Pro Audio Spectrum, no such driver here", "6", 0, "\n\nMSE disk read failure\n$"},
        {"another key: no driver name", "x", 0, "\n\nMSE disk read failure\n$"},
        {"GUS.MSE missing", "1", 1, "\n\nMSE disk read failure\n$"},
        {"GUS.MSE of another kind", "1", 2, "\n\nMSE has invalid identification string\n$"},
        {"GUS.MSE cut short", "1", 3, "\n\nMSE disk read failure\n$"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string gus = dir_ + "gus.mse";
        std::vector<std::uint8_t> good = GoodDriverFile();
        switch (c.driver) {
        case 1:
            std::remove(gus.c_str());
            break;
        case 2:
            WriteBytes(gus, {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
            break;
        case 3:
            // The first 20 bytes keep the genuine beginning, so the file passes the identification
            // check and fails as a read error, unlike the foreign file above.
            WriteBytes(gus, std::vector<std::uint8_t>(good.begin(), good.begin() + 20));
            break;
        default:
            // Writes the good file anew, so that a case does not depend on what an earlier one did
            // to it.
            WriteBytes(gus, good);
            break;
        }
        // The block runs in a child process, so its change of directory and its queued keys do not
        // reach the next case. Code 99 means the directory change failed and 98 that SoundSetup
        // returned instead of ending the program; both fail against the expected 0.
        EXPECT_EXIT(
            {
                // The other drivers are looked for where the program started.
                if (chdir(dir_.c_str()) != 0) std::exit(99);
                ConsoleToStandardError();
                QueueKeys(c.keys);
                SoundSetup();
                std::exit(98);
            },
            testing::ExitedWithCode(0), c.pattern);
    }
}

// At file scope because the exit handler takes no arguments and needs the count taken before
// SoundSetup.
std::uint32_t CallsAtStart = 0;

// Writes to standard error because that is the stream EXPECT_EXIT compares with the pattern.
void ReportKitCalls()
{
    std::fprintf(stderr, "[kit calls %u]", KitCallCount() - CallsAtStart);
}

TEST_F(SoundSetupDeathTest, KitReleaseIsTheExitHandlerOnlyAfterAStart)
{
    struct Case {
        const char* keys;
        const char* pattern;
    };
    // The third call for key 1 is counted only if the release is registered as an exit handler and
    // runs before the report; otherwise the report would say 2.
    const Case cases[] = {
        // KitStart, EmsPresent, then the release as the program ends.
        {"1", "\\[kit calls 3\\]$"},
        // KitStart fails: the end comes before anything is registered.
        {"2", "MSE disk read failure\n\\[kit calls 1\\]$"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                if (chdir(dir_.c_str()) != 0) std::exit(99);
                ConsoleToStandardError();
                AddExitHandler(ReportKitCalls);  // runs after any handler added later
                QueueKeys(c.keys);
                CallsAtStart = KitCallCount();
                SoundSetup();
                Halt(0);
            },
            testing::ExitedWithCode(0), c.pattern)
            << "keys " << c.keys;
    }
}

TEST_F(SoundSetupDeathTest, NoSoundDeviceNamesTheSilentOption)
{
    // Called only inside EXPECT_EXIT, so the environment variable and the platform with a real
    // device backend stay in the child process. The variable is set before the platform starts,
    // because SDL reads it when its audio is opened.
    auto chooseGravisWithoutDevice = [] {
        // A device that cannot be opened: the usual case without a sound server.
        setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
        StartPlatform({.video = "none", .audio = AudioBackend::Device, .virtualClock = false});
        ConsoleToStandardError();
        // Key 1 finds the good driver file from SetUp, so the failure can only come from the
        // device.
        QueueKeys("1");
        SoundSetup();
        // Reached only if SoundSetup returns, and then the expected code 0 is missed.
        std::exit(98);
    };
    // The reason in the second line comes from the audio library and varies, so the pattern
    // accepts any text there.
    EXPECT_EXIT(chooseGravisWithoutDevice(), testing::ExitedWithCode(0),
                "\n\nSound device does not respond\n"
                "No sound device could be opened: .*\n"
                "Start the demo with --audio=none to watch it without sound.\n$");
}

TEST_F(SoundSetupDeathTest, EndOfInputInAMenuIsAnyOtherKey)
{
    // SetUp emptied the key queue and /dev/null ends at once, so both menus meet the end of input.
    // Code 7 means that the name was empty, NoSound still false and the base left to detection; 8
    // means one of these was wrong.
    EXPECT_EXIT(
        {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            ConsoleToStandardError();
            ShortString name = CardMenu();
            std::uint16_t base = BaseMenu();
            std::exit(name.empty() && !NoSound && base == 0xFFFF ? 7 : 8);
        },
        testing::ExitedWithCode(7), "Any other key for auto-detect");
}

}  // namespace
