// Loading object files: layout, memory check, reports and the bad files.
#include "engine/object_file.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "object_fixture.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "platform/system.h"

namespace {

// Loading needs InitEngine but no installed engine, so only the test that looks at uninstalling
// calls InstallEngine.
class LoadObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConsoleMirror(ConsoleMirror::Stream, 2);
        InitEngine();
        SetFreeMemory(300000);
    }
    void TearDown() override
    {
        // X tells whether a mesh is loaded: it is null after FreeObject, and also where loading
        // took place only in the child process of a death test.
        if (mesh_.X != nullptr) FreeObject(mesh_);
        UninstallEngine();
    }
    ScratchDir dir_;
    Mesh mesh_;
};

// The second point holds both ends of the signed 16-bit range, so a lost sign or swapped bytes
// would show.
const std::vector<Point16> Triangle = {{1, -2, 3}, {-32768, 32767, 0}, {100, 200, -300}};

TEST_F(LoadObjectTest, ReadsPointsAndFacesLittleEndianWithZeroNormals)
{
    const std::string path = dir_.Write("tri.vex", ObjectFileBytes(Triangle, {{0, 1, 2}, {2, 2, 1}}));
    LoadObject(path, mesh_);
    // PointMax and FaceMax are last indexes, not counts: three points give 2.
    ASSERT_EQ(mesh_.PointMax, 2);
    ASSERT_EQ(mesh_.FaceMax, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh_.X[i], Triangle[i].x);
        EXPECT_EQ(mesh_.Y[i], Triangle[i].y);
        EXPECT_EQ(mesh_.Z[i], Triangle[i].z);
        EXPECT_EQ(mesh_.NX[i] | mesh_.NY[i] | mesh_.NZ[i], 0);
    }
    EXPECT_EQ(mesh_.A[1], 2);
    EXPECT_EQ(mesh_.B[1], 2);
    EXPECT_EQ(mesh_.C[1], 1);
}

TEST_F(LoadObjectTest, HeaderOfZerosIsOnePointAndOneFace)
{
    // The header stores each count less one, so zeros mean one of each and an object without
    // points or faces cannot be written.
    const std::string path = dir_.Write("one.vex", ObjectFileBytes({{7, 8, 9}}, {{0, 0, 0}}));
    LoadObject(path, mesh_);
    EXPECT_EQ(mesh_.PointMax, 0);
    EXPECT_EQ(mesh_.FaceMax, 0);
    EXPECT_EQ(mesh_.Z[0], 9);
}

TEST_F(LoadObjectTest, BytesAfterTheLastFaceAreNotRead)
{
    std::vector<std::uint8_t> bytes = ObjectFileBytes(Triangle, {{0, 1, 2}});
    // Read as a face, these bytes would name point 65535 and then run out after five of six bytes,
    // so either error would end the test.
    bytes.insert(bytes.end(), {0xff, 0xff, 0xff, 0x01, 0x02});
    LoadObject(dir_.Write("tail.vex", bytes), mesh_);
    EXPECT_EQ(mesh_.FaceMax, 0);
    EXPECT_EQ(mesh_.C[0], 2);
}

TEST_F(LoadObjectTest, FreeObjectGivesTheMemoryBackAndKeepsTheCounts)
{
    const std::int32_t before = FreeMemory();
    LoadObject(dir_.Write("tri.vex", ObjectFileBytes(Triangle, {{0, 1, 2}})), mesh_);
    EXPECT_LT(FreeMemory(), before);
    FreeObject(mesh_);
    EXPECT_EQ(FreeMemory(), before);
    EXPECT_EQ(mesh_.X, nullptr);
    EXPECT_EQ(mesh_.NZ, nullptr);
    EXPECT_EQ(mesh_.PointMax, 2);
}

// The header of the program's own object: 202 points, 400 faces.
std::vector<std::uint8_t> BallSizedFile()
{
    // Only the counts matter here. The points may coincide, but the corners must still name
    // existing points.
    return ObjectFileBytes(std::vector<Point16>(202, Point16{1, 2, 3}), std::vector<Face16>(400, Face16{0, 1, 2}));
}

TEST_F(LoadObjectTest, VerboseReportsTheMemoryBeforeAndAfter)
{
    Verbose = true;
    const std::string path = dir_.Write("ball.vex", BallSizedFile());
    // The banner has already moved the cursor, so the report's rows are counted from here.
    const int row = CursorRow();
    LoadObject(path, mesh_);
    // 3 * 416 + 3 * 216 + 3 * 816 bytes in heap steps of 8; the demand
    // 6 * 399 + 12 * 201 + 108 is 4914.
    EXPECT_EQ(ConsoleRowText(row), "Before getmem: 300000");
    // Each coordinate array takes (202 + 6) * 2 = 416 bytes, each normal array 202 + 8 = 210,
    // rounded up to 216, and each corner array (400 + 6) * 2 = 812, rounded up to 816. The sum is
    // 4344, and 300000 - 4344 = 295656.
    EXPECT_EQ(ConsoleRowText(row + 1), "After getmem              : 295656");
    EXPECT_EQ(ConsoleRowText(row + 2), "Memory demanded           : 4914");
    EXPECT_EQ(ConsoleRowText(row + 3), "Actual memory amount used : 4344");
    // The demand less the amount really used: 4914 - 4344 = 570.
    EXPECT_EQ(ConsoleRowText(row + 4), "Memory lost in cyberspace : 570");
    EXPECT_EQ(CursorRow(), row + 5);
}

TEST_F(LoadObjectTest, QuietWithoutVerbose)
{
    const int row = CursorRow();
    LoadObject(dir_.Write("ball.vex", BallSizedFile()), mesh_);
    EXPECT_EQ(CursorRow(), row);
}

TEST_F(LoadObjectTest, MemoryShortageIsMeasuredBeforeTheFileIsOpened)
{
    SetFreeMemory(4913);
    const std::string path = dir_.Write("ball.vex", BallSizedFile());
    EXPECT_EXIT(LoadObject(path, mesh_), ::testing::ExitedWithCode(1),
                "Memory error!\nNot enough memory free!\nFree mem        : 4913\n"
                "Demanded memory : 4914\nMemory needed   : 1\n");
}

TEST_F(LoadObjectTest, ExactlyEnoughMemoryLoads)
{
    // Equality passes the check, and the arrays then fit because they take only 4344 of the 4914
    // bytes.
    SetFreeMemory(4914);
    LoadObject(dir_.Write("ball.vex", BallSizedFile()), mesh_);
    EXPECT_EQ(mesh_.PointMax, 201);
}

TEST_F(LoadObjectTest, DemandIsFormedInSixteenBitsRightAfterTheHeader)
{
    // 12 * 5461 + 108 = 65640 wraps to 104; the check comes before any
    // point is read, so the header alone reaches it.
    SetFreeMemory(103);
    // Low byte first, 0x55 0x15 is 0x1555 = 5461, the last point. The last face is 0 and adds
    // nothing to the demand. Had points been read first, the run would end with code 100 instead.
    const std::string path = dir_.Write("wide.vex", {0x55, 0x15, 0, 0});
    EXPECT_EXIT(LoadObject(path, mesh_), ::testing::ExitedWithCode(1),
                "Free mem        : 103\nDemanded memory : 104\nMemory needed   : 1\n");
}

TEST_F(LoadObjectTest, FreeMemoryIsComparedAsA32BitValue)
{
    // 65536 + 4913 bytes free: only its low 16 bits would be too few.
    SetFreeMemory(65536 + 4913);
    LoadObject(dir_.Write("ball.vex", BallSizedFile()), mesh_);
    EXPECT_EQ(mesh_.FaceMax, 399);
}

TEST_F(LoadObjectTest, MissingFileNamesItAndUninstallsTheEngine)
{
    // Without an installed engine, the handler below would print 0 whether or not LoadObject
    // uninstalls.
    InstallEngine(450, 240);
    const std::string path = dir_.Path() + "/none.vex";
    EXPECT_EXIT(LoadObject(path, mesh_), ::testing::ExitedWithCode(1), "File not found " + path + "\n");
    // The handler is added inside the child process, so it does not stay behind in this one. It
    // prints Installed as it stands when the program ends.
    EXPECT_EXIT(
        {
            AddExitHandler([] { std::fprintf(stderr, "engine installed: %d\n", Installed); });
            LoadObject(path, mesh_);
        },
        ::testing::ExitedWithCode(1), "engine installed: 0");
}

TEST_F(LoadObjectTest, MissingFileIsReportedBeforeAnyMemoryCheck)
{
    SetFreeMemory(0);
    const std::string path = dir_.Path() + "/none.vex";
    // The anchors make the message the whole output, so a memory report before or after it fails
    // the test.
    EXPECT_EXIT(LoadObject(path, mesh_), ::testing::ExitedWithCode(1), "^File not found " + path + "\n$");
}

TEST_F(LoadObjectTest, EmptyNameIsAMissingFile)
{
    EXPECT_EXIT(LoadObject("", mesh_), ::testing::ExitedWithCode(1), "File not found \n");
}

TEST_F(LoadObjectTest, FileShorterThanItsHeaderIsAShortRead)
{
    std::vector<std::uint8_t> bytes = ObjectFileBytes(Triangle, {{0, 1, 2}});
    // Without its last byte the file ends in the middle of the final corner. The second file below
    // stops after the first of the two header words.
    bytes.pop_back();
    const std::string cut = dir_.Write("cut.vex", bytes);
    EXPECT_EXIT(LoadObject(cut, mesh_), ::testing::ExitedWithCode(100), "Runtime error 100");
    const std::string header = dir_.Write("header.vex", {1, 0});
    EXPECT_EXIT(LoadObject(header, mesh_), ::testing::ExitedWithCode(100), "Runtime error 100");
}

TEST_F(LoadObjectTest, FaceNamingAPointBeyondTheLastIsRejected)
{
    // Point 3 is the smallest bad index for three points. Face 0 is valid, so the report has to
    // carry the number of the failing face.
    const std::string path = dir_.Write("bad.vex", ObjectFileBytes(Triangle, {{0, 1, 2}, {0, 3, 1}}));
    EXPECT_EXIT(LoadObject(path, mesh_), ::testing::ExitedWithCode(1),
                "Bad object file " + path + "\nFace 1 names point 3, last point is 2\n");
}

}  // namespace
