// The run's set-up: blocks, pages, engine and the prepared object.
#include "driver/run_setup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/builtin_files.h"
#include "driver/command_line.h"
#include "engine/engine_settings.h"
#include "engine/object_file.h"
#include "engine/object_prep.h"
#include "engine/scene_arrays.h"
#include "engine/texture.h"
#include "gfx/block_store.h"
#include "gfx/pages.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "platform/system.h"
#include "platform/xms_manager.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a freshly set-up engine and a scratch directory with the extracted files. What
// RunSetup takes is held in globals, so TearDown has to give it all back before the next test.
class RunSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConsoleMirror(ConsoleMirror::None, 2);
        InitEngine();
        SetFreeMemory(400000);
        SetXmsPoolKb(16384);
        char pattern[] = "/tmp/run-setup-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Code here appends file names directly, as in TempDir + "kule.vex", so the path must end
        // in a slash. It must be set before the files are extracted.
        TempDir = ShortString(root_.string() + "/");
        ExtractFiles();
    }
    void TearDown() override
    {
        // The null checks matter where RunSetup ran only in a death test's child: this process
        // then took nothing.
        if (Ball.X != nullptr) FreeObject(Ball);
        UninstallEngine();
        if (TexPage != nullptr) FreeTexture(TexPage);
        for (Page** page : {&PageD, &PageC, &PageB, &PageA}) {
            if (*page != nullptr) FreePage(*page);
        }
        for (std::uint16_t* block : TableBlocks) XmsFree(*block);
        fs::remove_all(root_);
    }
    fs::path root_;
};

TEST_F(RunSetupTest, TakesBlocksPagesAndEngineInItsOrder)
{
    RunSetup();
    // A fresh pool numbers its blocks 1, 2, ...: Table2 comes first.
    const std::uint16_t* inOrder[] = {&Table2, &Table3, &Table4, &Table1,  &Table5,  &Table6,
                                      &Table7, &Table8, &Table9, &Table10, &Table11, &Table12};
    // Handle numbers follow the list, not the names: Table2 holds 1, Table1 holds 4 and Table12
    // holds 12.
    for (int i = 0; i < TableBlockCount; ++i) EXPECT_EQ(*inOrder[i], i + 1) << i;
    // 65 KB each.
    std::vector<std::uint8_t> bytes(66562);
    // 65 * 1024 is 66560, so this push fills the block exactly. The next even length, 66562, must
    // be refused; the buffer is large enough for both.
    EXPECT_TRUE(XmsPush(bytes.data(), 66560, Table12, 0));
    EXPECT_FALSE(XmsPush(bytes.data(), 66562, Table12, 0));

    for (Page* page : {PageA, PageB, PageC, PageD, TexPage}) EXPECT_NE(page, nullptr);
    // Offsets are 320 * row in 16 bits: 199 * 320 is 63680, while 205 * 320 is 65600 and wraps to
    // 64.
    EXPECT_EQ(RowOffset[199], 63680);
    EXPECT_EQ(RowOffset[205], 64);
    EXPECT_TRUE(Installed);
    EXPECT_EQ(MaxFaces, 450);
    EXPECT_EQ(MaxPoints, 240);
}

TEST_F(RunSetupTest, ObjectIsCentredGivenNormalsThenDeformed)
{
    RunSetup();
    // These are the highest indexes, not counts: the loops below run up to and including 201 and
    // 399.
    ASSERT_EQ(Ball.PointMax, 201);
    ASSERT_EQ(Ball.FaceMax, 399);

    Mesh reference;
    LoadObject(TempDir + "kule.vex", reference);
    CentreObject(reference);
    Calcnormals(reference);
    // The normals are those of the smooth ball and point outward.
    for (int i = 0; i <= 201; ++i) {
        // A normal's component is stored with 127 as its zero. The points come from the reference,
        // still undeformed here, as Ball's have already been moved.
        const long outward = long{reference.X[i]} * (Ball.NX[i] - 127) + long{reference.Y[i]} * (Ball.NY[i] - 127) +
            long{reference.Z[i]} * (Ball.NZ[i] - 127);
        EXPECT_GT(outward, 0) << i;
        EXPECT_EQ(Ball.NX[i], reference.NX[i]) << i;
        EXPECT_EQ(Ball.NY[i], reference.NY[i]) << i;
        EXPECT_EQ(Ball.NZ[i], reference.NZ[i]) << i;
    }
    // Must follow the comparison above, which needs the smooth ball's points.
    DeformObject(reference, 100, 140, 100, 0);
    for (int i = 0; i <= 201; ++i) {
        EXPECT_EQ(Ball.X[i], reference.X[i]) << i;
        EXPECT_EQ(Ball.Y[i], reference.Y[i]) << i;
        EXPECT_EQ(Ball.Z[i], reference.Z[i]) << i;
    }
    for (int f = 0; f <= 399; ++f) EXPECT_EQ(Ball.C[f], reference.C[f]) << f;
    FreeObject(reference);
    // Deformed: the shape is no longer the centred ball's.
    Mesh plain;
    LoadObject(TempDir + "kule.vex", plain);
    CentreObject(plain);
    int moved = 0;
    for (int i = 0; i <= 201; ++i) moved += Ball.X[i] != plain.X[i];
    EXPECT_GT(moved, 0);
    FreeObject(plain);
}

TEST_F(RunSetupTest, WithoutExtendedMemoryEveryHandleIsZeroAndSetUpCompletes)
{
    // Without a pool no block can be had, and the handles stay 0.
    SetXmsPoolKb(0);
    ForgetXmsManager();
    RunSetup();
    for (std::uint16_t* block : TableBlocks) EXPECT_EQ(*block, 0);
    EXPECT_TRUE(Installed);
    EXPECT_EQ(Ball.PointMax, 201);
    // The pool is process-wide, so it is restored here. The checks above are EXPECTs, so a failed
    // one still gets this far.
    SetXmsPoolKb(16384);
    ForgetXmsManager();
}

// Writes to standard error because that is the stream EXPECT_EXIT matches.
void ReportWhatWasTaken()
{
    std::fprintf(stderr, "taken: blocks %d, pages %d, engine %d\n", Table12 != 0, PageA != nullptr, Installed);
}

TEST_F(RunSetupTest, MissingObjectFileEndsAfterBlocksAndPagesWereTaken)
{
    fs::remove(root_ / "kule.vex");
    const std::string path = root_.string() + "/kule.vex";
    SetConsoleMirror(ConsoleMirror::Stream, 2);
    EXPECT_EXIT(RunSetup(), ::testing::ExitedWithCode(1), "File not found " + path + "\n");
    EXPECT_EXIT(
        {
            AddExitHandler(ReportWhatWasTaken);
            RunSetup();
        },
        ::testing::ExitedWithCode(1), "taken: blocks 1, pages 1, engine 0");
}

}  // namespace
