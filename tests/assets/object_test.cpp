// The embedded 3D object: a closed ball, wound the way the object part
// draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "assets/builtin_lookup.h"

namespace {

struct Vec {
    double x, y, z;
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    // The order of the operands matters: swapping them turns the result round, and the tests below
    // depend on its sign.
    Vec Cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};

// Indexes into points_. Their order is the winding, which decides the side that the normal points
// to.
struct Face {
    int a, b, c;
};

class BallObject : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bytes_ = BuiltinBytes("kule.vex");
        ASSERT_GE(bytes_.size(), 4u);
        // The file stores the highest index, not the count, which is why the loops run up to and
        // including it. With 201 and 399 the size must be 4 + 6 * 202 + 6 * 400 = 3616 bytes. That
        // check comes before the loops because Word does not test its offset.
        pointMax_ = Word(0);
        faceMax_ = Word(2);
        ASSERT_EQ(bytes_.size(), 4u + 6u * (pointMax_ + 1) + 6u * (faceMax_ + 1));
        std::size_t at = 4;
        for (int i = 0; i <= pointMax_; ++i, at += 6) {
            // Coordinates are signed, so a stored FFFFh is -1. Face corners further down stay
            // unsigned, since they are indexes.
            points_.push_back({double(std::int16_t(Word(at))), double(std::int16_t(Word(at + 2))),
                               double(std::int16_t(Word(at + 4)))});
        }
        for (int i = 0; i <= faceMax_; ++i, at += 6) faces_.push_back({Word(at), Word(at + 2), Word(at + 4)});
        Vec low = points_[0], high = points_[0];
        for (const Vec& p : points_) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        // The middle of the bounding box, not the average of the points, so a crowd of points on
        // one side does not shift it.
        centre_ = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
    }

    static int Word(std::size_t at) { return bytes_[at] | (bytes_[at + 1] << 8); }

    // The face normal as Calcnormals forms it: (A - B) x (B - C).
    static Vec EngineNormal(const Face& f)
    {
        // Corners that run anticlockwise as seen from outside give an outward normal: (0,0,0),
        // (1,0,0), (0,1,0) yields (0,0,1). The length is twice the face's area, so callers use the
        // sign or divide the length out.
        const Vec &a = points_[f.a], &b = points_[f.b], &c = points_[f.c];
        return (a - b).Cross(b - c);
    }

    static inline std::vector<std::uint8_t> bytes_;
    static inline int pointMax_ = 0;
    static inline int faceMax_ = 0;
    static inline std::vector<Vec> points_;
    static inline std::vector<Face> faces_;
    static inline Vec centre_{};
};

TEST_F(BallObject, Has202PointsAnd400FacesOfDistinctValidCorners)
{
    EXPECT_EQ(pointMax_, 201);
    EXPECT_EQ(faceMax_, 399);
    std::vector<int> uses(points_.size(), 0);
    for (const Face& f : faces_) {
        for (int corner : {f.a, f.b, f.c}) {
            // Must stop the test before the count below, as a larger index would write outside
            // uses. Word never gives a negative number, so the upper limit is enough.
            ASSERT_LE(corner, pointMax_);
            ++uses[corner];
        }
        EXPECT_TRUE(f.a != f.b && f.b != f.c && f.a != f.c) << f.a << " " << f.b << " " << f.c;
    }
    for (std::size_t i = 0; i < uses.size(); ++i) {
        // Calcnormals counts a point's faces in 8 bits.
        EXPECT_TRUE(uses[i] >= 3 && uses[i] <= 255) << "point " << i << " in " << uses[i] << " faces";
    }
}

// Two neighbours wound the same way round walk their common edge in opposite directions: faces
// 1-2-3 and 3-2-4 have 2-3 and 3-2. So each directed edge must occur once and its reverse once; a
// hole leaves an edge without its reverse, and a flipped face repeats one.
TEST_F(BallObject, IsClosedWithEveryEdgeTwiceInOppositeDirections)
{
    std::map<std::pair<int, int>, int> directed;
    for (const Face& f : faces_) {
        for (auto edge : {std::pair{f.a, f.b}, std::pair{f.b, f.c}, std::pair{f.c, f.a}}) ++directed[edge];
    }
    std::set<std::pair<int, int>> undirected;
    for (const auto& [edge, count] : directed) {
        EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second << " runs the same way twice";
        EXPECT_EQ(directed.count({edge.second, edge.first}), 1u)
            << "edge " << edge.first << "-" << edge.second << " has no opposite face";
        // Sorting the two ends puts both directions on one entry. 400 faces with 3 edges make 1200
        // directed edges, hence 600 here, and 202 - 600 + 400 = 2.
        undirected.insert(std::minmax(edge.first, edge.second));
    }
    EXPECT_EQ(undirected.size(), 600u);
    // A closed surface of a ball's shape: V - E + F = 2.
    EXPECT_EQ(int(points_.size()) - int(undirected.size()) + int(faces_.size()), 2);
}

TEST_F(BallObject, FacesPointAwayFromTheCentre)
{
    double volume = 0;
    for (const Face& f : faces_) {
        Vec middle = points_[f.a] + points_[f.b] + points_[f.c];
        Vec outward = Vec{middle.x / 3, middle.y / 3, middle.z / 3} - centre_;
        EXPECT_GT(EngineNormal(f).Dot(outward), 0) << "face " << f.a << " " << f.b << " " << f.c;
        // The signed volume of the pyramid from the centre to this face. A face wound outward adds
        // to the sum and one wound inward takes away from it.
        volume += (points_[f.a] - centre_).Dot((points_[f.b] - centre_).Cross(points_[f.c] - centre_)) / 6;
    }
    // Positive and close to the ball's: the faces enclose it once, outward.
    // A sphere of 20 rings of 10 is a coarse ball, somewhat smaller.
    double sphere = 4.0 / 3.0 * 3.14159265358979 * std::pow(165.5, 3);
    EXPECT_GT(volume, 0.85 * sphere);
    EXPECT_LT(volume, 1.0 * sphere);
}

TEST_F(BallObject, PointsLie163To168FromTheCentreWithBumps)
{
    double least = 1e9, greatest = 0;
    std::set<long> rounded;
    for (const Vec& p : points_) {
        double r = std::sqrt((p - centre_).Dot(p - centre_));
        least = std::min(least, r);
        greatest = std::max(greatest, r);
        // Distances are sorted into steps of half a unit: 165.3 becomes 331. Six different steps
        // show that the bumps vary in height and are not a single point sticking out.
        rounded.insert(std::lround(r * 2));
    }
    EXPECT_GE(least, 163.0);
    EXPECT_LE(greatest, 168.0);
    // More than the unevenness that rounding to whole units gives.
    EXPECT_GE(greatest - least, 2.0);
    EXPECT_GE(rounded.size(), 6u);
}

// ADDOBJECT with all angles 0 (no rotation): depth z + offset, at most -3,
// and the screen cross product of its culling test.
struct View {
    const char* name;
    int depthOffset;
    bool eyeInside;
};

// Takes the loaded ball from BallObject and runs each test once for every View.
class BallView : public BallObject, public testing::WithParamInterface<View> {};

TEST_P(BallView, FacesTowardsTheEyeProjectAsTheObjectPartExpects)
{
    const View& view = GetParam();
    int checked = 0;
    for (const Face& f : faces_) {
        long sx[3], sy[3];
        bool inFront = true;
        int corners[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 3; ++k) {
            const Vec& p = points_[corners[k]];
            long depth = std::lround(p.z) + view.depthOffset;
            // A face with a corner at depth -3 or nearer is left out, since the limit below moves
            // that corner and bends the projection. The same limit keeps the divisor from being 0.
            inFront = inFront && depth < -3;
            depth = std::min(depth, -3L);
            // Depth is negative, so the picture is turned: x = 100 at depth -200 gives -128 + 160
            // = 32, left of the middle. Both axes turn together, which is a half turn and not a
            // mirror image, so the winding survives.
            sx[k] = std::lround(p.x) * 256 / depth + 160;
            sy[k] = std::lround(p.y) * 256 / depth + 100;
        }
        if (!inFront) continue;
        // The eye sits at depth 0, i.e. at object z = -depthOffset.
        Vec eye{0, 0, double(-view.depthOffset)};
        Vec normal = EngineNormal(f), toEye = eye - points_[f.a];
        // The cosine of the angle between the normal and the direction to the eye: 1 for a face
        // seen head-on, 0 for one seen edge-on, negative for one turned away.
        double facing = normal.Dot(toEye) / std::sqrt(normal.Dot(normal) * toEye.Dot(toEye));
        bool facesEye = facing > 0;
        // From outside, faces seen nearly edge-on may round to a zero cross.
        if (!view.eyeInside && facing < 0.3) continue;
        long dx1 = sx[1] - sx[2], dx2 = sx[1] - sx[0], dy1 = sy[1] - sy[2], dy2 = sy[1] - sy[0];
        // Twice the signed area on the screen. Corners at (0,0), (1,0), (0,1) give 1 * 0 - (-1) *
        // 1 = 1, and the reverse order gives -1.
        long cross = dx1 * dy2 - dy1 * dx2;
        ++checked;
        if (view.eyeInside) {
            // The object part draws only negative faces: the inner side.
            EXPECT_FALSE(facesEye) << "face " << f.a << " " << f.b << " " << f.c;
            EXPECT_LT(cross, 0) << "face " << f.a << " " << f.b << " " << f.c;
        } else {
            EXPECT_GT(cross, 0) << "face " << f.a << " " << f.b << " " << f.c;
        }
    }
    // Without a least number of faces, the test would also pass if every face had been skipped.
    EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Eye, BallView,
                         testing::Values(View{"InsideAsInTheObjectPart", -50, true}, View{"Outside", -600, false}),
                         [](const testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

}  // namespace
