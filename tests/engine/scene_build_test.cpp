// Building the scene: rotation and perspective, facing and depth culling,
// texture coordinates from the normals, registration and the room checks.
#include "engine/scene_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "engine/scene_objects.h"
#include "gfx/cpu_features.h"
#include "object_fixture.h"
#include "scene_test_support.h"

namespace {

// ---- Points: rotation and perspective ----

struct ProjectionCase {
    const char* name;
    std::uint16_t alpha, beta, gamma;
    Point16 point;
    std::int16_t depthOffset;
    std::int32_t fovScale;
    Vector16 viewOffset;
    std::int16_t screenX, screenY, depth;
};

class ProjectionTest : public SceneTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(ProjectionTest, PlacesThePoint)
{
    const ProjectionCase& c = GetParam();
    FovScale = c.fovScale;
    ViewOffset = c.viewOffset;
    // Both kinds of face, so that the object's point values are written
    // whatever the facing.
    ShowNegative = true;
    TestMesh t({c.point}, {{0, 0, 0}});
    Add(t.mesh, c.alpha, c.beta, c.gamma, c.depthOffset);
    EXPECT_EQ(ScreenX[0], c.screenX);
    EXPECT_EQ(ScreenY[0], c.screenY);
    EXPECT_EQ(PointDepth[0], c.depth);
}

// With all angles 0 the matrix is the identity: depth = z + offset and the
// screen offset is 256 times the coordinate over the depth, truncated.
// Quarter turns are exact, so they pin down the order of the rotations:
//   alpha: x' = x, y' = -z, depth = y;  beta: x' = -z, y' = y, depth = x;
//   gamma: x' = y, y' = -x, depth = z;  alpha + beta: x' = -y, y' = -z, depth = x;
//   beta + gamma: x' = -z, y' = -x, depth = y.
constexpr std::uint16_t Quarter = 16384;
INSTANTIATE_TEST_SUITE_P(
    Points, ProjectionTest,
    ::testing::Values(
        ProjectionCase{"Identity", 0, 0, 0, {100, 50, 0}, -200, 32, {0, 0, 0}, 160 - 128, 100 - 64, -200},
        ProjectionCase{"TruncatesTowardZero", 0, 0, 0, {10, -10, 0}, -3, 32, {0, 0, 0}, 160 - 853, 100 + 853, -3},
        ProjectionCase{"DepthMinusOneBecomesMinusThree", 0, 0, 0, {0, 0, 2}, -3, 32, {0, 0, 0}, 160, 100, -3},
        ProjectionCase{"DepthMinusFourStays", 0, 0, 0, {0, 0, -1}, -3, 32, {0, 0, 0}, 160, 100, -4},
        // 256000 / -3 is clamped to -16000.
        ProjectionCase{
            "BehindTheEyeIsClamped", 0, 0, 0, {1000, -1000, 100}, 0, 32, {0, 0, 0}, 160 - 16000, 100 + 16000, -3},
        // -40000 wraps in 16 bits to 25536, which then becomes -3.
        ProjectionCase{"DepthIsTakenAsSixteenBits", 0, 0, 0, {0, 0, -20000}, -20000, 32, {0, 0, 0}, 160, 100, -3},
        // The divisor doubles; the stored depth does not.
        ProjectionCase{"FovScale64", 0, 0, 0, {100, 50, 0}, -200, 64, {0, 0, 0}, 160 - 64, 100 - 32, -200},
        // (-3 * 16) >> 5 = -2: the shift rounds down.
        ProjectionCase{"FovScale16", 0, 0, 0, {10, 0, 0}, -3, 16, {0, 0, 0}, 160 - 1280, 100, -3},
        // A zero divisor is taken as -1.
        ProjectionCase{"FovScale0", 0, 0, 0, {10, 0, 0}, -100, 0, {0, 0, 0}, 160 - 2560, 100, -100},
        ProjectionCase{"ViewOffsetBeforeRotation",
                       0,
                       Quarter,
                       0,
                       {50, 50, -100},
                       -1000,
                       32,
                       {150, 0, 400},
                       160 + 96,
                       100 - 16,
                       -800},
        ProjectionCase{"Alpha", Quarter, 0, 0, {100, 200, 300}, -1000, 32, {0, 0, 0}, 160 - 32, 100 + 96, -800},
        // The low five bits of an angle fall below the table's step.
        ProjectionCase{
            "AlphaLowBitsDropped", Quarter + 31, 0, 0, {100, 200, 300}, -1000, 32, {0, 0, 0}, 160 - 32, 100 + 96, -800},
        ProjectionCase{"Beta", 0, Quarter, 0, {200, 100, 300}, -1000, 32, {0, 0, 0}, 160 + 96, 100 - 32, -800},
        ProjectionCase{"Gamma", 0, 0, Quarter, {100, 200, 200}, -1000, 32, {0, 0, 0}, 160 - 64, 100 + 32, -800},
        ProjectionCase{
            "AlphaThenBeta", Quarter, Quarter, 0, {200, 100, 300}, -1000, 32, {0, 0, 0}, 160 + 32, 100 + 96, -800},
        ProjectionCase{
            "BetaThenGamma", 0, Quarter, Quarter, {100, 200, 300}, -1000, 32, {0, 0, 0}, 160 + 96, 100 + 32, -800},
        // A half turn of alpha turns y and z around: sin(pi) is a tiny
        // single, not 0, but far below the rounding.
        ProjectionCase{
            "HalfTurnAlpha", 2 * Quarter, 0, 0, {100, 200, 300}, -1000, 32, {0, 0, 0}, 160 - 19, 100 + 39, -1300}),
    [](const ::testing::TestParamInfo<ProjectionCase>& info) { return info.param.name; });

TEST_F(SceneTest, PointsGoAfterThoseOfEarlierObjects)
{
    TestMesh first({{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}});
    TestMesh second({{100, 50, 0}}, {{0, 0, 0}});
    Add(first.mesh, 0, 0, 0, -256);
    Add(second.mesh, 0, 0, 0, -200);
    EXPECT_EQ(PointTotal, 3);
    EXPECT_EQ(ScreenX[1], 150);
    EXPECT_EQ(ScreenX[2], 32);
    EXPECT_EQ(ScreenY[2], 36);
    EXPECT_EQ(PointDepth[2], -200);
}

// ---- Faces: facing and depth ----

// With all angles 0 and depth offset -256 every point of the plane z = 0
// lands at (160 - x, 100 - y).
const std::vector<Point16> Flat = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
// Screen corners a (160, 100), b (150, 100), c (160, 90): cross = 100.
constexpr Face16 Positive = {0, 1, 2};
constexpr Face16 Negative = {0, 2, 1};
// All corners on one screen point: cross = 0, which counts as positive.
constexpr Face16 Collapsed = {1, 1, 1};

std::vector<std::uint16_t> KeptCorners(std::uint16_t first, std::uint16_t end)
{
    std::vector<std::uint16_t> corners;
    for (std::uint16_t n = first; n < end; ++n) {
        corners.push_back(FaceA[n]);
        corners.push_back(FaceB[n]);
        corners.push_back(FaceC[n]);
    }
    return corners;
}

struct FacingCase {
    const char* name;
    bool showNegative, showPositive;
    std::vector<std::uint16_t> corners;  // of the kept faces, in order
};

class FacingTest : public SceneTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(FacingTest, KeepsTheFacesOfTheAllowedSign)
{
    const FacingCase& c = GetParam();
    ShowNegative = c.showNegative;
    ShowPositive = c.showPositive;
    TestMesh t(Flat, {Positive, Negative, Collapsed});
    Add(t.mesh, 0, 0, 0, -256);
    ASSERT_EQ(FaceTotal, c.corners.size() / 3);
    EXPECT_EQ(KeptCorners(0, FaceTotal), c.corners);
    for (std::uint16_t n = 0; n < FaceTotal; ++n) {
        EXPECT_EQ(FaceOrder[n], n);
        EXPECT_EQ(FaceKey[n], -768);
    }
    EXPECT_EQ(ObjectCount, c.corners.empty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Flags, FacingTest,
                         ::testing::Values(FacingCase{"PositiveOnly", false, true, {0, 1, 2, 1, 1, 1}},
                                           FacingCase{"NegativeOnly", true, false, {0, 2, 1}},
                                           FacingCase{"Both", true, true, {0, 1, 2, 0, 2, 1, 1, 1, 1}},
                                           FacingCase{"Neither", false, false, {}}),
                         [](const ::testing::TestParamInfo<FacingCase>& info) { return info.param.name; });

// The cross product of a face with screen corners a, b, c is formed from
// dx1 = xb - xc, dx2 = xb - xa, dy1 = yb - yc, dy2 = yb - ya after the
// halving tests. Corners are given on the screen; with all angles 0 and
// depth offset -256 the object point is (160 - x, 100 - y, 0).
struct HalvingCase {
    const char* name;
    std::int16_t xa, ya, xb, yb, xc, yc;
    bool negative;
};

class HalvingTest : public SceneTest, public ::testing::WithParamInterface<HalvingCase> {};

TEST_P(HalvingTest, SignOfTheHalvedCrossProduct)
{
    const HalvingCase& c = GetParam();
    const auto point = [](std::int16_t x, std::int16_t y) {
        return Point16{static_cast<std::int16_t>(160 - x), static_cast<std::int16_t>(100 - y), 0};
    };
    TestMesh t({point(c.xa, c.ya), point(c.xb, c.yb), point(c.xc, c.yc)}, {{0, 1, 2}});
    ShowPositive = false;
    ShowNegative = true;
    Add(t.mesh, 0, 0, 0, -256);
    ASSERT_EQ(ScreenX[0], c.xa);
    ASSERT_EQ(ScreenY[0], c.ya);
    EXPECT_EQ(FaceTotal, c.negative ? 1 : 0);

    ClearScene();
    ShowPositive = true;
    ShowNegative = false;
    Add(t.mesh, 0, 0, 0, -256);
    EXPECT_EQ(FaceTotal, c.negative ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Faces, HalvingTest,
                         ::testing::Values(
                             // dx1 = dy2 = 200: the product wraps negative in 16 bits; halved
                             // once it is 100 * 100.
                             HalvingCase{"WideFaceFitsAfterHalving", 200, -50, 200, 150, 0, 150, false},
                             // dx1 = 1, dx2 = -126, dy1 = -1, dy2 = 127: cross 1, but dy2 = 127
                             // halves everything, and the halves give 0 * 63 - (-1) * (-63).
                             HalvingCase{"HalvedAt127", 226, 23, 100, 150, 99, 151, true},
                             // dx1 = -1, dx2 = -130, dy1 = -6, dy2 = -300: the dy2 test halves
                             // once, after which dx2 = -65 passes its test; halved once the
                             // cross is -45, halved twice it would be 9.
                             HalvingCase{"EachTestSeesTheValuesBeforeIt", 180, 310, 50, 10, 51, 16, true}),
                         [](const ::testing::TestParamInfo<HalvingCase>& info) { return info.param.name; });

struct DepthCase {
    const char* name;
    std::int16_t nearLimit, farLimit;
    std::int16_t depthOffset;  // the three corners lie at z = 0, -1, -1
    bool kept;
    std::int16_t key;
};

class DepthLimitTest : public SceneTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DepthLimitTest, KeepsKeysStrictlyBetweenTheLimits)
{
    const DepthCase& c = GetParam();
    DepthNearLimit = c.nearLimit;
    DepthFarLimit = c.farLimit;
    TestMesh t({{0, 0, 0}, {0, 0, -1}, {0, 0, -1}}, {{0, 1, 2}});
    Add(t.mesh, 0, 0, 0, c.depthOffset);
    ASSERT_EQ(FaceTotal, c.kept ? 1 : 0);
    if (c.kept) {
        EXPECT_EQ(FaceKey[0], c.key);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, DepthLimitTest,
                         ::testing::Values(DepthCase{"AtNearLimit", -50, -32000, -16, false, 0},
                                           DepthCase{"JustFarther", -50, -32000, -17, true, -53},
                                           DepthCase{"NearerThanNearLimit", -54, -32000, -17, false, 0},
                                           DepthCase{"AtFarLimit", 32000, -53, -17, false, 0},
                                           DepthCase{"JustNearer", 32000, -54, -17, true, -53},
                                           // -20000 * 3 - 2 wraps in 16 bits to 5534, inside the
                                           // default limits.
                                           DepthCase{"KeyWrapsInSixteenBits", 32000, -32000, -20000, true, 5534}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

// A cube of side 200, faces wound counter-clockwise seen from outside,
// 1000 units in front of the eye. Points: bit 0 is x, bit 1 y, bit 2 z.
const std::vector<Point16> CubePoints = {{-100, -100, -100}, {100, -100, -100}, {-100, 100, -100}, {100, 100, -100},
                                         {-100, -100, 100},  {100, -100, 100},  {-100, 100, 100},  {100, 100, 100}};
// Two triangles per side, in the order -x, +x, -y, +y, -z, +z.
const std::vector<Face16> CubeFaces = {{0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}, {0, 1, 5}, {0, 5, 4},
                                       {2, 6, 7}, {2, 7, 3}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};

std::set<std::vector<std::uint16_t>> KeptFaces()
{
    std::set<std::vector<std::uint16_t>> faces;
    for (std::uint16_t n = 0; n < FaceTotal; ++n) faces.insert({FaceA[n], FaceB[n], FaceC[n]});
    return faces;
}

std::set<std::vector<std::uint16_t>> CubeSides(std::initializer_list<int> sides)
{
    std::set<std::vector<std::uint16_t>> faces;
    for (int side : sides) {
        for (int k = 0; k < 2; ++k) {
            const Face16& f = CubeFaces[2 * side + k];
            faces.insert({f.a, f.b, f.c});
        }
    }
    return faces;
}

TEST_F(SceneTest, CubeSeenHeadOnShowsItsFrontSide)
{
    TestMesh cube(CubePoints, CubeFaces);
    Add(cube.mesh, 0, 0, 0, -1000);
    EXPECT_EQ(KeptFaces(), CubeSides({5}));

    // The other sign keeps the back and the four sides seen from within.
    ClearScene();
    ShowPositive = false;
    ShowNegative = true;
    Add(cube.mesh, 0, 0, 0, -1000);
    EXPECT_EQ(KeptFaces(), CubeSides({0, 1, 2, 3, 4}));
}

TEST_F(SceneTest, CubeTurnedAnEighthShowsTwoSides)
{
    TestMesh cube(CubePoints, CubeFaces);
    // Beta turns +x and +z towards the eye alike.
    Add(cube.mesh, 0, 8192, 0, -1000);
    EXPECT_EQ(KeptFaces(), CubeSides({1, 5}));
    ASSERT_EQ(FaceTotal, 4);
    // The two sides are mirror images in depth.
    EXPECT_EQ(FaceKey[0] + FaceKey[1], FaceKey[2] + FaceKey[3]);
}

// ---- Texture coordinates ----

struct MappingCase {
    const char* name;
    std::uint16_t alpha, gamma;
    std::uint8_t type;
    AngleTriple normalOffset;
    bool useOffset;
    // Per point: the stored normal bytes and the expected coordinates.
    std::vector<std::array<std::uint8_t, 5>> points;  // NX, NY, NZ, TexU, TexV
};

class MappingTest : public SceneTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(MappingTest, TurnsTheNormalsIntoTextureCoordinates)
{
    const MappingCase& c = GetParam();
    NormalAngleOffset = c.normalOffset;
    UseNormalAngleOffset = c.useOffset;
    // Only point 0 is in a face (collapsed, so it is kept at any angle);
    // the others are mapped all the same.
    TestMesh t(std::vector<Point16>(c.points.size(), Point16{0, 0, 0}), {{0, 0, 0}});
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        t.mesh.NX[i] = c.points[i][0];
        t.mesh.NY[i] = c.points[i][1];
        t.mesh.NZ[i] = c.points[i][2];
    }
    // Something already in the scene: the coordinates go after its points.
    TestMesh before({{0, 0, 0}}, {{0, 0, 0}});
    Add(before.mesh, 0, 0, 0, -100);
    Add(t.mesh, c.alpha, 0, c.gamma, -100, c.type);
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_EQ(TexU[1 + i], c.points[i][3]) << "point " << i;
        EXPECT_EQ(TexV[1 + i], c.points[i][4]) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Normals, MappingTest,
                         ::testing::Values(
                             // Type 4 with no offset: the identity, the bytes pass through.
                             MappingCase{"TypeFourKeepsTheTextureOnTheObject",
                                         Quarter,
                                         12345,
                                         4,
                                         {0, 0, 0},
                                         true,
                                         {{0, 255, 7, 0, 255}, {128, 127, 128, 128, 127}, {200, 56, 0, 200, 56}}},
                             // Type 3 turns the normals with the object: v = 256 - NZ.
                             MappingCase{"TypeThreeTurnsThem",
                                         Quarter,
                                         0,
                                         3,
                                         {0, 0, 0},
                                         true,
                                         {{0, 255, 0, 0, 255}, {17, 9, 200, 17, 56}, {128, 128, 1, 128, 255}}},
                             // Type 4 with an offset turns by the offset alone.
                             MappingCase{
                                 "TypeFourWithOffset", 999, 0, 4, {Quarter, 0, 0}, true, {{17, 9, 200, 17, 56}}},
                             MappingCase{"OffsetNotUsed", 999, 0, 4, {Quarter, 0, 0}, false, {{17, 9, 200, 17, 9}}},
                             // An eighth turn of gamma: u = 128 + Round(0.7071 (nx + ny)),
                             // clamped at both ends; v = 128 + Round(0.7071 (ny - nx)).
                             MappingCase{"ClampedToAByte",
                                         0,
                                         8192,
                                         3,
                                         {0, 0, 0},
                                         true,
                                         {{0, 0, 128, 0, 128}, {255, 255, 128, 255, 128}, {138, 128, 128, 135, 121}}}),
                         [](const ::testing::TestParamInfo<MappingCase>& info) { return info.param.name; });

// ---- Registration ----

TEST_F(SceneTest, TwoObjectsAreNumberedOnAndRegisteredInTheirSlots)
{
    Page otherTexture{}, otherPage{};
    TestMesh first(Flat, {Negative, Positive, Collapsed});
    TestMesh second(Flat, {Positive, Negative});
    ADDOBJECT(first.mesh, 0, 0, 0, 7, 160, 100, -256, 4, &texture_, &destination_);
    ADDOBJECT(second.mesh, 0, 0, 0, 9, 160, 100, -256, 17, &otherTexture, &otherPage);

    EXPECT_EQ(ObjectCount, 2);
    EXPECT_EQ(FaceTotal, 3);
    EXPECT_EQ(PointTotal, 6);
    EXPECT_EQ(KeptCorners(0, 3), (std::vector<std::uint16_t>{0, 1, 2, 1, 1, 1, 3, 4, 5}));
    for (std::uint16_t n = 0; n < 3; ++n) EXPECT_EQ(FaceOrder[n], n);

    const SceneObject& one = ObjectSlot[1];
    EXPECT_EQ(one.FaceEnd, 2);
    EXPECT_EQ(one.Texture, &texture_);
    EXPECT_EQ(one.Destination, &destination_);
    EXPECT_EQ(one.Type, 4);
    EXPECT_EQ(one.Colour, 7);
    const SceneObject& two = ObjectSlot[2];
    EXPECT_EQ(two.FaceEnd, 3);
    EXPECT_EQ(two.Texture, &otherTexture);
    EXPECT_EQ(two.Destination, &otherPage);
    EXPECT_EQ(two.Type, 17);
    EXPECT_EQ(two.Colour, 9);
}

TEST_F(SceneTest, ObjectWithoutVisibleFacesIsNotRegistered)
{
    TestMesh hidden(Flat, {Negative});
    TestMesh shown(Flat, {Positive});
    Add(hidden.mesh, 0, 0, 0, -256);
    EXPECT_EQ(ObjectCount, 0);
    EXPECT_EQ(FaceTotal, 0);
    EXPECT_EQ(PointTotal, 0);
    // Its points were written, and the next object takes their places.
    EXPECT_EQ(ScreenX[1], 150);
    Add(shown.mesh, 0, 0, 0, -128);
    EXPECT_EQ(ScreenX[1], 140);
    EXPECT_EQ(KeptCorners(0, 1), (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(ObjectSlot[1].FaceEnd, 1);
}

TEST_F(SceneTest, ClearSceneEmptiesTheCounters)
{
    TestMesh t(Flat, {Positive});
    Add(t.mesh, 0, 0, 0, -256);
    Add(t.mesh, 0, 0, 0, -256);
    ClearScene();
    EXPECT_EQ(ObjectCount, 0);
    EXPECT_EQ(FaceTotal, 0);
    EXPECT_EQ(PointTotal, 0);
    Add(t.mesh, 0, 0, 0, -256);
    EXPECT_EQ(KeptCorners(0, 1), (std::vector<std::uint16_t>{0, 1, 2}));
}

// ---- The fast forms against the plain one ----

// Everything a scene build leaves for the points and faces it has so far.
struct BuiltScene {
    std::vector<std::int16_t> x, y, depth, key;
    std::vector<std::uint8_t> u, v;
    std::vector<std::uint16_t> a, b, c, order;
    std::uint16_t objects;
    bool operator==(const BuiltScene&) const = default;
};

BuiltScene TakeBuiltScene()
{
    BuiltScene s;
    s.x.assign(ScreenX, ScreenX + PointTotal);
    s.y.assign(ScreenY, ScreenY + PointTotal);
    s.depth.assign(PointDepth, PointDepth + PointTotal);
    s.u.assign(TexU, TexU + PointTotal);
    s.v.assign(TexV, TexV + PointTotal);
    s.a.assign(FaceA, FaceA + FaceTotal);
    s.b.assign(FaceB, FaceB + FaceTotal);
    s.c.assign(FaceC, FaceC + FaceTotal);
    s.key.assign(FaceKey, FaceKey + FaceTotal);
    s.order.assign(FaceOrder, FaceOrder + FaceTotal);
    s.objects = ObjectCount;
    return s;
}

constexpr std::int16_t EdgeEnds[] = {0, 1, -1, 126, 127, 128, -126, -127, -128, 254, 255, 256, -254, -255, -256, 1000};

// Random objects of every size around the sixteen-face blocks, two to a
// scene so that the second's points and faces are numbered on, turned and
// placed at random; coordinates small and at the ends of 16 bits (huge
// triangles, wrapped depths, divisors of 0); both facings and depth limits
// that keep some faces. The AVX-512 forms leave what the plain one does.
TEST_F(SceneTest, FastFormsBuildThePlainFormsScene)
{
    std::mt19937 random(22);
    const auto pick = [&](int least, int greatest) {
        return std::uniform_int_distribution<int>(least, greatest)(random);
    };
    const int faceCounts[] = {1, 2, 15, 16, 17, 31, 33, 100, 200};
    std::size_t kept = 0, all = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int span = round % 3 == 0 ? 32767 : round % 3 == 1 ? 3000 : 300;
        const bool edges = round % 6 == 5;
        // Sines of the three angles 0, 32 and 64 that turn x to x 2^-60 -
        // y / 2 and y to x / 2 + y 2^-60: with small coordinates the sums
        // end in halves, which double cannot tell from those a hair away
        // and leaves to the extended sums.
        const bool halves = round % 6 == 4;
        if (halves) {
            const float sines[][2] = {{0, 0}, {1536, 1}, {1, 0}, {1537, 1}, {2, 0.5f}, {1538, 0x1p-60f}};
            for (const auto& sine : sines) SinTable[static_cast<int>(sine[0])] = sine[1];
        }
        std::vector<std::vector<Point16>> points(2);
        std::vector<std::vector<Face16>> faces(2);
        for (int o = 0; o < 2; ++o) {
            const int pointCount = pick(1, 110);
            for (int i = 0; i < pointCount; ++i) {
                if (halves) {
                    points[o].push_back({static_cast<std::int16_t>(pick(-9, 9)), static_cast<std::int16_t>(pick(-9, 9)),
                                         static_cast<std::int16_t>(pick(-300, -100))});
                    continue;
                }
                if (edges) {
                    // Unturned at depth -256 the point lands at (160 - x,
                    // 100 - y): edges of the halving's bounds exactly.
                    points[o].push_back(
                        {EdgeEnds[pick(0, std::size(EdgeEnds) - 1)], EdgeEnds[pick(0, std::size(EdgeEnds) - 1)], 0});
                    continue;
                }
                points[o].push_back({static_cast<std::int16_t>(pick(-span, span)),
                                     static_cast<std::int16_t>(pick(-span, span)),
                                     static_cast<std::int16_t>(pick(-span, span))});
            }
            const int faceCount = faceCounts[(round + o) % std::size(faceCounts)];
            for (int f = 0; f < faceCount; ++f) {
                faces[o].push_back({static_cast<std::uint16_t>(pick(0, pointCount - 1)),
                                    static_cast<std::uint16_t>(pick(0, pointCount - 1)),
                                    static_cast<std::uint16_t>(pick(0, pointCount - 1))});
            }
        }
        TestMesh first(points[0], faces[0]), second(points[1], faces[1]);
        ShowNegative = round % 4 != 1;
        ShowPositive = round % 4 != 0;
        DepthFarLimit = static_cast<std::int16_t>(pick(-32768, -1000));
        DepthNearLimit = static_cast<std::int16_t>(round % 5 == 0 ? 32767 : pick(-200, 0));
        FovScale = round % 7 == 0 ? 0
            : round % 7 == 1      ? -pick(1, 100000)
            : round % 7 == 2      ? pick(1 << 20, 1 << 30)
                                  : 32;
        ViewOffset = {static_cast<std::int16_t>(pick(-span, span)), static_cast<std::int16_t>(pick(-span, span)),
                      static_cast<std::int16_t>(pick(-span, span))};
        const auto angle = [&] { return static_cast<std::uint16_t>(pick(0, 65535)); };
        std::uint16_t angles[6] = {angle(), angle(), angle(), angle(), angle(), angle()};
        auto depth = static_cast<std::int16_t>(pick(-4000, 100));
        if (edges) std::fill(std::begin(angles), std::end(angles), 0);
        if (halves) {
            const std::uint16_t unturning[6] = {0, 32, 64, 0, 32, 64};
            std::copy(std::begin(unturning), std::end(unturning), angles);
        }
        if (edges) {
            depth = -256;
            FovScale = 32;
            ViewOffset = {0, 0, 0};
        }
        const auto type = static_cast<std::uint8_t>(round % 2 == 0 ? 4 : 3);

        // The plain forms, AVX2's points, and those with AVX-512's faces.
        BuiltScene scenes[3];
        for (int form = 0; form < 3; ++form) {
            AllowAvx2(form > 0);
            AllowAvx512Vbmi(form > 1);
            ClearScene();
            Add(first.mesh, angles[0], angles[1], angles[2], depth, type);
            Add(second.mesh, angles[3], angles[4], angles[5], static_cast<std::int16_t>(edges ? depth : depth - 7),
                type);
            scenes[form] = TakeBuiltScene();
        }
        AllowAvx2(true);
        AllowAvx512Vbmi(true);
        EXPECT_TRUE(scenes[0] == scenes[1]);
        EXPECT_TRUE(scenes[0] == scenes[2]);
        kept += scenes[0].order.size();
        all += faces[0].size() + faces[1].size();
    }
    // The cases reach kept and dropped faces alike.
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, all);
}

// ---- Room checks ----

using SceneDeathTest = SceneTest;

TEST_F(SceneDeathTest, EngineNotInstalled)
{
    UninstallEngine();
    TestMesh t(Flat, {Positive});
    EXPECT_EXIT(Add(t.mesh, 0, 0, 0, -256), ::testing::ExitedWithCode(1),
                Literally("Mega fatal error!!!!!!\n-Engine- was not installed!!! Exiting procedure ADDOBJECT\n"));
}

// The checks admit one face and one point more than installed.
TEST_F(SceneDeathTest, RoomForOneFaceMoreThanInstalledAndNoMore)
{
    UninstallEngine();
    InstallEngine(3, 100);
    TestMesh four(Flat, {Positive, Positive, Positive, Positive});
    Add(four.mesh, 0, 0, 0, -256);
    EXPECT_EQ(FaceTotal, 4);
    ClearScene();
    TestMesh one(Flat, {Positive});
    Add(one.mesh, 0, 0, 0, -256);
    EXPECT_EXIT(Add(four.mesh, 0, 0, 0, -256), ::testing::ExitedWithCode(1),
                Literally("Mega fatal error!!!!!\nNot enough -Engine *FACES*- installed to ADDOBJECT!\n"
                          "Current engine faces :  3\nObject faces         :  3\n"));
}

TEST_F(SceneDeathTest, RoomForOnePointMoreThanInstalledAndNoMore)
{
    UninstallEngine();
    InstallEngine(100, 5);
    TestMesh six({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {Positive});
    Add(six.mesh, 0, 0, 0, -256);
    EXPECT_EQ(PointTotal, 6);
    ClearScene();
    TestMesh one({{0, 0, 0}}, {{0, 0, 0}});
    Add(one.mesh, 0, 0, 0, -256);
    EXPECT_EXIT(Add(six.mesh, 0, 0, 0, -256), ::testing::ExitedWithCode(1),
                Literally("Mega fatal error!!!!!\nNot enough -Engine *POINTS*- installed to ADD OBJECT!\n"
                          "Current engine points :  5\nObject points         :  5\n"));
}

// FaceMax + FaceTotal would wrap to 0 in 16 bits and pass.
TEST_F(SceneDeathTest, RoomIsCheckedWithoutWrapping)
{
    TestMesh one(Flat, {Positive});
    Add(one.mesh, 0, 0, 0, -256);
    TestMesh huge(Flat, std::vector<Face16>(65536, Positive));
    EXPECT_EXIT(Add(huge.mesh, 0, 0, 0, -256), ::testing::ExitedWithCode(1),
                Literally("Current engine faces :  450\nObject faces         :  65535\n"));
}

TEST_F(SceneDeathTest, FacesAreCheckedBeforePoints)
{
    UninstallEngine();
    InstallEngine(0, 0);
    TestMesh t(Flat, {Positive, Positive});
    EXPECT_EXIT(Add(t.mesh, 0, 0, 0, -256), ::testing::ExitedWithCode(1), Literally("*FACES*"));
}

TEST_F(SceneDeathTest, AHundredObjectsFitAndOneMoreEndsTheProgram)
{
    TestMesh t({{0, 0, 0}}, {{0, 0, 0}});
    for (int k = 0; k < MaxSceneObjects; ++k) Add(t.mesh, 0, 0, 0, -256);
    EXPECT_EQ(ObjectCount, 100);
    EXPECT_EQ(ObjectSlot[100].FaceEnd, 100);
    EXPECT_EXIT(Add(t.mesh, 0, 0, 0, -256), ::testing::ExitedWithCode(1),
                Literally("Mega fatal error!!!!!\nToo many objects in the scene to ADDOBJECT!\n"));
}

}  // namespace
