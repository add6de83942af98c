// The program's own ball through the scene pipeline, prepared as the run's
// set-up prepares it and seen as the 3D object part sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "driver/builtin_data.h"
#include "engine/face_order.h"
#include "engine/object_file.h"
#include "engine/object_prep.h"
#include "engine/scene_objects.h"
#include "object_fixture.h"
#include "scene_test_support.h"

namespace {

class BallSceneTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        const BuiltinFile& file = BuiltinFiles[3];
        ASSERT_STREQ(file.name, "kule.vex");
        const std::string path = dir_.Write("kule.vex", std::vector<std::uint8_t>(file.bytes, file.bytes + file.size));
        LoadObject(path, ball_);
        CentreObject(ball_);
        Calcnormals(ball_);
        DeformObject(ball_, 100, 140, 100, 0);
        ShowPositive = false;
        ShowNegative = true;
        DepthNearLimit = -50;
    }
    void TearDown() override
    {
        FreeObject(ball_);
        SceneTest::TearDown();
    }

    std::set<std::vector<std::uint16_t>> Build(const std::uint16_t angles[3], std::int16_t depthOffset)
    {
        ClearScene();
        Add(ball_, angles[0], angles[1], angles[2], depthOffset);
        std::set<std::vector<std::uint16_t>> faces;
        for (std::uint16_t n = 0; n < FaceTotal; ++n) faces.insert({FaceA[n], FaceB[n], FaceC[n]});
        return faces;
    }

    ScratchDir dir_;
    Mesh ball_;
};

// Angles and depth offsets as the object part makes them at a few moments.
constexpr std::uint16_t Views[][3] = {{0, 0, 0}, {5440, 64000, 1280}, {61000, 2300, 40960}, {16384, 49152, 32768}};
constexpr std::int16_t DepthOffsets[] = {-50, -70, -30, -62};

TEST_F(BallSceneTest, EveryFrameKeepsAValidSceneInPainterOrder)
{
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Build(Views[k], DepthOffsets[k]);
        ASSERT_EQ(ObjectCount, 1);
        EXPECT_EQ(PointTotal, 202);
        ASSERT_GT(FaceTotal, 0);
        ASSERT_LE(FaceTotal, 400);
        EXPECT_EQ(ObjectSlot[1].FaceEnd, FaceTotal);
        for (std::uint16_t i = 0; i < 202; ++i) {
            ASSERT_LE(PointDepth[i], -3) << i;
            // Type 4 with no offsets maps the normals through the identity.
            ASSERT_EQ(TexU[i], ball_.NX[i]) << i;
            ASSERT_EQ(TexV[i], ball_.NY[i]) << i;
        }
        for (std::uint16_t n = 0; n < FaceTotal; ++n) {
            ASSERT_LT(FaceA[n], 202);
            ASSERT_LT(FaceB[n], 202);
            ASSERT_LT(FaceC[n], 202);
            ASSERT_LT(FaceKey[n], -50);
            ASSERT_GT(FaceKey[n], -32000);
        }

        SortFaces();
        std::vector<std::uint16_t> order(FaceOrder, FaceOrder + FaceTotal);
        for (std::size_t p = 1; p < order.size(); ++p) ASSERT_LE(FaceKey[order[p - 1]], FaceKey[order[p]]);
        std::sort(order.begin(), order.end());
        for (std::size_t p = 0; p < order.size(); ++p) ASSERT_EQ(order[p], p);
    }
}

// Every face has one sign or the other: the two settings split the faces
// that both together keep.
TEST_F(BallSceneTest, NegativeAndPositiveFacesSplitTheBall)
{
    DepthNearLimit = 32000;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ShowNegative = true;
        ShowPositive = true;
        const auto all = Build(Views[k], static_cast<std::int16_t>(DepthOffsets[k] - 400));
        EXPECT_EQ(FaceTotal, 400);
        ShowPositive = false;
        const auto negative = Build(Views[k], static_cast<std::int16_t>(DepthOffsets[k] - 400));
        ShowNegative = false;
        ShowPositive = true;
        const auto positive = Build(Views[k], static_cast<std::int16_t>(DepthOffsets[k] - 400));
        // Seen from outside, faces wound counter-clockwise turn a positive
        // cross product to the eye: the nearer half.
        EXPECT_GT(positive.size(), 120u);
        EXPECT_GT(negative.size(), 120u);
        std::vector<std::vector<std::uint16_t>> both;
        std::set_intersection(negative.begin(), negative.end(), positive.begin(), positive.end(),
                              std::back_inserter(both));
        EXPECT_TRUE(both.empty());
        std::set<std::vector<std::uint16_t>> joined = negative;
        joined.insert(positive.begin(), positive.end());
        EXPECT_EQ(joined, all);
    }
}

}  // namespace
