// The end of the run: the end screen line for line, the warnings of blocks
// that cannot be freed, the temporary files and the exit code.
#include "driver/end_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/run_setup.h"
#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "platform/system.h"
#include "platform/xms_manager.h"
#include "sound/sound_setup.h"

namespace fs = std::filesystem;

namespace {

// The fixture puts a small file under each of these names, so that a test can see which of them
// the end of the run removes.
const char* const TempFiles[] = {"module.tmp", "gus.mse", "font2.pcx", "kule.vex"};

// The rows the console must show when the program ends; the exit handler
// compares them in the ending process and says what it found.
std::vector<std::string> ExpectedRows;

// A failed gtest expectation in the child would not reach the parent. The verdict is therefore
// printed to stderr, where the pattern of EXPECT_EXIT looks for it; a mismatch leaves out the
// success line and so fails the test.
void CompareConsoleAtExit()
{
    bool same = true;
    for (std::size_t i = 0; i < ExpectedRows.size(); ++i) {
        // Console rows count from 1, the vector from 0.
        const std::string_view row = ConsoleRowText(static_cast<int>(i + 1));
        if (row != ExpectedRows[i]) {
            std::fprintf(stderr, "row %zu: \"%.*s\", expected \"%s\"\n", i + 1, static_cast<int>(row.size()),
                         row.data(), ExpectedRows[i].c_str());
            same = false;
        }
    }
    // The cursor must stand at the start of the row after the last expected one: 13 rows put it at
    // column 1 of row 14.
    const int cursorRow = static_cast<int>(ExpectedRows.size()) + 1;
    if (CursorRow() != cursorRow || CursorColumn() != 1) {
        std::fprintf(stderr, "cursor at %d,%d, expected 1,%d\n", CursorColumn(), CursorRow(), cursorRow);
        same = false;
    }
    if (same) std::fprintf(stderr, "end screen as expected\n");
}

std::vector<std::string> EndRows(int warnings)
{
    // 26 characters, 44 blanks and 10 characters make exactly 80, so the title fills its row and
    // the cursor has already wrapped when the line end comes.
    std::vector<std::string> rows = {
        "Kalvern Gravospline 32VaRe" + std::string(44, ' ') + "Lumina-K77",
        "",  // the full row wrapped before its line end
        "",
        "",
        "32VaRe Kalvern bug at E019:1234    (ai ai ai)",
        "",
        "Debug information:",
        "x = 2",
        "32 VaRe overflow",
        "",
        "",
    };
    // There are 11 fixed rows above the warnings and 2 empty ones below, so 3 warnings make 16
    // rows in all.
    for (int i = 0; i < warnings; ++i) rows.push_back("Yo XmS is out of BaLaNcE!!!");
    rows.push_back("");
    rows.push_back("");
    // The cursor row below the last must fit on the 25-row console: the
    // rows above scroll away.
    while (rows.size() > ConsoleRows - 1) rows.erase(rows.begin());
    return rows;
}

class EndTest : public ::testing::Test {
protected:
    // The pool is sized once for the suite, before any test; the forked children inherit the
    // setting.
    static void SetUpTestSuite() { SetXmsPoolKb(16384); }

    void SetUp() override
    {
        char pattern[] = "/tmp/end-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        TempDir = ShortString(root_.string() + "/");
        for (const char* name : TempFiles) std::ofstream(root_ / name) << name;
    }
    void TearDown() override { fs::remove_all(root_); }

    // What the run holds when the last part returns, in graphics mode.
    static void TakeWhatTheRunTakes()
    {
        // With the mirror off, the console text stays out of stderr and only the exit handler's
        // report is left for the pattern to match.
        SetConsoleMirror(ConsoleMirror::None, 2);
        InitEngine();
        SetFreeMemory(600000);
        TakeRunMemory();
        InstallEngine(450, 240);
        NoSound = true;
        AddExitHandler(CompareConsoleAtExit);
    }

    fs::path root_;
};

TEST_F(EndTest, EndScreenLineForLineThenExitCodeZero)
{
    // This is set in the parent before EXPECT_EXIT forks, so the child's exit handler sees the
    // same rows.
    ExpectedRows = EndRows(0);
    // The line written before EndScreen is not among the expected rows, so the test also shows
    // that the screen is cleared first.
    EXPECT_EXIT(
        {
            TakeWhatTheRunTakes();
            WriteLine("left over from before");
            EndScreen();
        },
        ::testing::ExitedWithCode(0), "end screen as expected");
    // Only the module file is left, as with no sound it was never loaded.
    EXPECT_TRUE(fs::exists(root_ / "module.tmp"));
    for (const char* name : {"gus.mse", "font2.pcx", "kule.vex"}) EXPECT_FALSE(fs::exists(root_ / name)) << name;
}

TEST_F(EndTest, EveryBlockThatCannotBeFreedWarnsOnItsOwnLine)
{
    ExpectedRows = EndRows(3);
    EXPECT_EXIT(
        {
            TakeWhatTheRunTakes();
            // Freed already: the second free of each fails.
            XmsFree(Table2);
            XmsFree(Table9);
            XmsFree(Table12);
            EndScreen();
        },
        ::testing::ExitedWithCode(0), "end screen as expected");
}

TEST_F(EndTest, NoBlocksAtAllGiveTwelveWarningsAndTheTitleScrollsAway)
{
    // 11 + 12 + 2 gives 25 rows, but only 24 may stand above the cursor row, so EndRows drops the
    // first one, the title.
    ExpectedRows = EndRows(12);
    // Zeroing the handles happens in the child only, and each of the twelve frees then fails with
    // a warning of its own.
    EXPECT_EXIT(
        {
            TakeWhatTheRunTakes();
            for (std::uint16_t* block : TableBlocks) *block = 0;
            EndScreen();
        },
        ::testing::ExitedWithCode(0), "end screen as expected");
}

TEST_F(EndTest, MissingTemporaryFilesChangeNothing)
{
    for (const char* name : TempFiles) fs::remove(root_ / name);
    ExpectedRows = EndRows(0);
    EXPECT_EXIT(
        {
            TakeWhatTheRunTakes();
            EndScreen();
        },
        ::testing::ExitedWithCode(0), "end screen as expected");
}

TEST_F(EndTest, PrivateTemporaryDirectoryGoesWhenEmpty)
{
    // The private directory is made under TMPDIR, here the test's own.
    fs::remove(root_ / "module.tmp");
    ExpectedRows = EndRows(0);
    // An empty TempDir makes the program choose a private directory. TMPDIR is changed in the
    // child, so the parent's environment stays as it was.
    EXPECT_EXIT(
        {
            setenv("TMPDIR", root_.c_str(), 1);
            TempDir = ShortString("");
            MakePrivateTempDirIfNeeded();
            for (const char* name : {"gus.mse", "font2.pcx", "kule.vex"}) {
                std::ofstream(TempDir.str() + name) << name;
            }
            TakeWhatTheRunTakes();
            EndScreen();
        },
        ::testing::ExitedWithCode(0), "end screen as expected");
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_)) ++left;
    // The three are the files SetUp wrote, without module.tmp. A private directory left behind
    // would be a fourth entry.
    EXPECT_EQ(left, 3u) << "only the fixture's own three files stay";
}

TEST_F(EndTest, PrivateTemporaryDirectoryGoesWithTheModuleFileButNotWithAStrangersFile)
{
    // Each case gets its own base directory, so whatever remains there belongs to that case alone.
    for (const bool stranger : {false, true}) {
        const fs::path base = root_ / (stranger ? "with-stranger" : "alone");
        fs::create_directory(base);
        // The empty pattern accepts any output: ExpectedRows is not set for this test, and only
        // the exit code and the files count.
        EXPECT_EXIT(
            {
                setenv("TMPDIR", base.c_str(), 1);
                TempDir = ShortString("");
                MakePrivateTempDirIfNeeded();
                for (const char* name : TempFiles) std::ofstream(TempDir.str() + name) << name;
                if (stranger) std::ofstream(TempDir.str() + "notes.txt") << "not the program's";
                TakeWhatTheRunTakes();
                EndScreen();
            },
            ::testing::ExitedWithCode(0), "");
        // The name of the private directory is chosen inside the child, so the parent can find it
        // only by listing the base.
        std::vector<fs::path> privateDirs;
        for (const auto& entry : fs::directory_iterator(base)) privateDirs.push_back(entry.path());
        if (!stranger) {
            EXPECT_TRUE(privateDirs.empty()) << "module.tmp of a run without sound goes with its directory";
            continue;
        }
        // The directory must survive here because it still holds notes.txt.
        ASSERT_EQ(privateDirs.size(), 1u);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(privateDirs[0])) left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"notes.txt"}) << "only the program's own names are removed";
    }
}

}  // namespace
