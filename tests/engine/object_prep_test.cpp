// Centring, normals and deformation of an object.
#include "engine/object_prep.h"

#include <gtest/gtest.h>

#include "engine/engine_settings.h"
#include "engine/scene_arrays.h"
#include "object_fixture.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

class PrepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConsoleMirror(ConsoleMirror::Stream, 2);
        SetFreeMemory(300000);
        InitEngine();
    }
    void TearDown() override { UninstallEngine(); }
};

struct CentreCase {
    const char* name;
    std::vector<Point16> points;
    Point16 offset;
};

class CentreTest : public PrepTest, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(CentreTest, MovesEveryPointByTheBoxOffset)
{
    const CentreCase& c = GetParam();
    TestMesh t(c.points, {{0, 0, 0}});
    CentreObject(t.mesh);
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_EQ(t.mesh.X[i], c.points[i].x + c.offset.x) << i;
        EXPECT_EQ(t.mesh.Y[i], c.points[i].y + c.offset.y) << i;
        EXPECT_EQ(t.mesh.Z[i], c.points[i].z + c.offset.z) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CentreTest,
    ::testing::Values(
        // The extents of the program's ball: x -228 .. 101, y -209 .. 121,
        // z -163 .. 166; the halves truncate toward zero.
        CentreCase{"BallExtents", {{0, 0, 0}, {-228, 121, 166}, {101, -209, -163}, {-5, 7, 9}}, {63, 44, -1}},
        CentreCase{"AlreadyCentred", {{-10, 4, -3}, {10, -4, 3}, {0, 0, 0}}, {0, 0, 0}},
        CentreCase{"MinusFiveToTwo", {{-5, 2, 1}, {2, -5, 1}}, {1, 1, -1}},
        // The extremes start from point 0, which is not the least.
        CentreCase{"FirstPointInside", {{3, 3, 3}, {-9, -9, -9}, {9, 9, 9}}, {0, 0, 0}},
        // least + greatest is formed in 32 bits: 50000 and 65534 do not wrap.
        CentreCase{"FarFromTheOrigin", {{30000, -30000, 32767}, {20000, -20000, 32767}}, {-25000, 25000, -32767}}),
    [](const ::testing::TestParamInfo<CentreCase>& info) { return info.param.name; });

// A right triangle in the plane z = 0 (corners listed counter-clockwise
// seen from +z) and its vertical partner in the plane x = 0.
const std::vector<Point16> Corner = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {50, 50, 50}};

TEST_F(PrepTest, NormalOfOneFaceIsScaledToLength124)
{
    InstallEngine(450, 240);
    TestMesh t(Corner, {{0, 1, 2}});
    Calcnormals(t.mesh);
    // n = (0, 0, 10000): 127 * 10000 / 10003 rounds to 127, then
    // 127 * 127 / 130 rounds to 124, whose padded length 127 ends it.
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(t.mesh.NX[p], 127) << p;
        EXPECT_EQ(t.mesh.NY[p], 127) << p;
        EXPECT_EQ(t.mesh.NZ[p], 127 + 124) << p;
    }
    // Points that no face uses.
    EXPECT_EQ(t.mesh.NX[4], 127);
    EXPECT_EQ(t.mesh.NY[4], 127);
    EXPECT_EQ(t.mesh.NZ[4], 127);
}

TEST_F(PrepTest, PointNormalIsThePlainAverageOfItsFaces)
{
    InstallEngine(450, 240);
    // Faces 0 -> 1 -> 2 (normal +z) and 0 -> 2 -> 3 (normal +x) share the
    // edge 0-2.
    TestMesh t(Corner, {{0, 1, 2}, {0, 2, 3}});
    Calcnormals(t.mesh);
    EXPECT_EQ(t.mesh.NX[0], 127 + 62);
    EXPECT_EQ(t.mesh.NY[0], 127);
    EXPECT_EQ(t.mesh.NZ[0], 127 + 62);
    EXPECT_EQ(t.mesh.NX[1], 127);
    EXPECT_EQ(t.mesh.NZ[1], 127 + 124);
    EXPECT_EQ(t.mesh.NX[3], 127 + 124);
    EXPECT_EQ(t.mesh.NZ[3], 127);
}

TEST_F(PrepTest, DegenerateFacesCountButAddNothing)
{
    InstallEngine(450, 240);
    // Face 1 -> 0 -> 2 points to -z. The degenerate face names point 0
    // twice and counts once per corner, so the sum -124 is divided by 3,
    // truncating toward zero to -41.
    TestMesh t(Corner, {{1, 0, 2}, {0, 0, 4}});
    Calcnormals(t.mesh);
    EXPECT_EQ(t.mesh.NZ[0], 127 - 41);
    EXPECT_EQ(t.mesh.NX[0], 127);
    EXPECT_EQ(t.mesh.NZ[1], 127 - 124);
    EXPECT_EQ(t.mesh.NX[4], 127);
    EXPECT_EQ(t.mesh.NZ[4], 127);
}

TEST_F(PrepTest, ScalingStepsDependOnTheFaceSize)
{
    InstallEngine(450, 240);
    // A large face: n.z = 900000000, whose square needs more than 32 bits,
    // ends at 124. A small one: n.z = 36 becomes Round(127 * 36 / 39) = 117,
    // whose padded length 120 already ends the steps.
    TestMesh t({{-15000, -15000, 0}, {15000, -15000, 0}, {-15000, 15000, 0}, {-3, -3, 0}, {3, -3, 0}, {-3, 3, 0}},
               {{0, 1, 2}, {3, 4, 5}});
    Calcnormals(t.mesh);
    EXPECT_EQ(t.mesh.NZ[0], 127 + 124);
    EXPECT_EQ(t.mesh.NZ[3], 127 + 117);
    EXPECT_EQ(t.mesh.NX[3], 127);
}

TEST_F(PrepTest, CountsAndSumsAtAPointWrapLikeTheirBytesAndWords)
{
    InstallEngine(450, 240);
    // Each face adds 124 to the z sums of points 0, 1 and 2. Counts are 8
    // bits (256 faces count as 0, then 1 is used) and sums 16 bits
    // (265 * 124 = 32860 wraps to -32676, divided by 265 - 256 = 9).
    const struct {
        std::size_t faces;
        std::uint8_t nz;
    } cases[] = {{255, 127 + 124}, {256, (31744 + 127) & 0xff}, {265, (-32676 / 9 + 127) & 0xff}};
    for (const auto& c : cases) {
        TestMesh t(Corner, std::vector<Face16>(c.faces, Face16{0, 1, 2}));
        Calcnormals(t.mesh);
        EXPECT_EQ(t.mesh.NZ[0], c.nz) << c.faces;
        EXPECT_EQ(t.mesh.NX[0], 127) << c.faces;
    }
}

TEST_F(PrepTest, VerboseCounterOverwritesItselfAndEndsTwice)
{
    InstallEngine(450, 240);
    Verbose = true;
    std::vector<Face16> faces(11, Face16{0, 1, 2});
    TestMesh t(Corner, faces);
    const int row = CursorRow();
    Calcnormals(t.mesh);
    EXPECT_EQ(ConsoleRowText(row), "");
    EXPECT_EQ(ConsoleRowText(row + 1), "Calculating object normals");
    EXPECT_EQ(ConsoleRowText(row + 2), "Faces: 10     Points: 4");
    EXPECT_EQ(ConsoleRowText(row + 3), "");
    EXPECT_EQ(ConsoleRowText(row + 4), "Calc face norms (0..10)");
    EXPECT_EQ(ConsoleRowText(row + 5), "1010");
    EXPECT_EQ(ConsoleRowText(row + 6), "Pnt norms length (0..4)");
    EXPECT_EQ(CursorRow(), row + 7);
}

TEST_F(PrepTest, NotInstalledIsFatal)
{
    TestMesh t(Corner, {{0, 1, 2}});
    EXPECT_EXIT(Calcnormals(t.mesh), ::testing::ExitedWithCode(1),
                "Mega fatal error!!!!!!\n-Engine- was not installed!!! Exiting procedure Calcnormals\n");
}

TEST_F(PrepTest, TooFewFacesIsFatal)
{
    // Too few points as well: the faces are checked first.
    InstallEngine(1, 3);
    TestMesh t(Corner, {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}});
    EXPECT_EXIT(Calcnormals(t.mesh), ::testing::ExitedWithCode(1),
                "Mega fatal error!!!!!\nNot enough -Engine \\*FACES\\*- installed to calculate normals!\n"
                "Current engine faces : 1\nDemanded amount      : 2\n");
}

TEST_F(PrepTest, TooFewPointsIsFatal)
{
    InstallEngine(450, 3);
    TestMesh t(Corner, {{0, 1, 2}});
    EXPECT_EXIT(Calcnormals(t.mesh), ::testing::ExitedWithCode(1),
                "Mega fatal error!!!!!\nNot enough -Engine \\*POINTS\\*- installed to calculate normals!\n"
                "Current engine points : 3\nDemanded amount       : 4\n");
}

TEST_F(PrepTest, CapacityEqualToTheObjectIsEnough)
{
    InstallEngine(0, 4);
    TestMesh t(Corner, {{0, 1, 2}});
    Calcnormals(t.mesh);
    EXPECT_EQ(t.mesh.NZ[0], 127 + 124);
}

TEST_F(PrepTest, DeformLeavesTheOriginAndWholePeriodsAlone)
{
    // Periods 100, 140, 100; f = x + y + z is 0, 100 and 140.
    TestMesh t({{0, 0, 0}, {60, 20, 20}, {100, 20, 20}}, {{0, 1, 2}});
    DeformObject(t.mesh, 100, 140, 100, 0);
    EXPECT_EQ(t.mesh.X[0] | t.mesh.Y[0] | t.mesh.Z[0], 0);
    EXPECT_EQ(t.mesh.X[1], 60);
    EXPECT_EQ(t.mesh.Y[1], 20 + 3);  // 20 * sin(100 pi / 140) / 6 = 2.61
    EXPECT_EQ(t.mesh.Z[1], 20);
    EXPECT_EQ(t.mesh.X[2], 100 - 16);  // 100 * sin(1.4 pi) / 6 = -15.85
    EXPECT_EQ(t.mesh.Y[2], 20);
    EXPECT_EQ(t.mesh.Z[2], 20 - 3);
}

TEST_F(PrepTest, DeformUsesOneSumForAllThreeAndRoundsHalvesToEven)
{
    // f = 50 is half the x period: sin = 1, so x grows by x / 6.
    TestMesh t({{600, -550, 0}, {9, 41, 0}, {3, 47, 0}, {-60, 110, 0}}, {{0, 1, 2}});
    DeformObject(t.mesh, 100, 140, 100, 0);
    EXPECT_EQ(t.mesh.X[0], 700);
    // With the sum taken afresh after x moved (f = 150), y would grow by 20.
    EXPECT_EQ(t.mesh.Y[0], -550 - 83);  // -550 * sin(50 pi / 140) / 6 = -82.59
    EXPECT_EQ(t.mesh.X[1], 11);  // 1.5 rounds to 2
    EXPECT_EQ(t.mesh.Y[1], 41 + 6);
    EXPECT_EQ(t.mesh.X[2], 3);  // 0.5 rounds to 0
    EXPECT_EQ(t.mesh.X[3], -70);
    EXPECT_EQ(t.mesh.Z[3], 0);
}

TEST_F(PrepTest, DeformSumWrapsInSixteenBits)
{
    // f = 20000 + 20000 wraps to -25536: x grows by Round(3016.09) and y
    // shrinks by Round(3170.19); the unwrapped 40000 would leave x alone.
    TestMesh t({{20000, 20000, 0}}, {{0, 0, 0}});
    DeformObject(t.mesh, 100, 140, 100, 0);
    EXPECT_EQ(t.mesh.X[0], 23016);
    EXPECT_EQ(t.mesh.Y[0], 16830);
    EXPECT_EQ(t.mesh.Z[0], 0);
}

TEST_F(PrepTest, DeformPhaseShiftsTheBands)
{
    TestMesh t({{60, -10, 0}}, {{0, 0, 0}});
    DeformObject(t.mesh, 100, 140, 100, -50);
    EXPECT_EQ(t.mesh.X[0], 60);
    EXPECT_EQ(t.mesh.Y[0], -10);
}

}  // namespace
