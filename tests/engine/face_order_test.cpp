// Painter's order: FaceOrder ascending by FaceKey, by the method that
// SortMethod names.
#include "engine/face_order.h"

#include <gtest/gtest.h>

#include "engine/face_quicksort.h"
#include "gfx/cpu_features.h"

#include <algorithm>
#include <random>
#include <vector>

#include "engine/scene_objects.h"
#include "scene_test_support.h"

namespace {

// A scene of faces with the given keys, FaceOrder as ADDOBJECT leaves it.
void SetKeys(const std::vector<std::int16_t>& keys)
{
    // The identity order is written anew on each call, so earlier sorting has no influence on the
    // next.
    for (std::size_t n = 0; n < keys.size(); ++n) {
        FaceKey[n] = keys[n];
        FaceOrder[n] = static_cast<std::uint16_t>(n);
    }
    FaceTotal = static_cast<std::uint16_t>(keys.size());
}

std::vector<std::uint16_t> Order(std::size_t count)
{
    return {FaceOrder, FaceOrder + count};
}

struct SortCase {
    const char* name;
    std::uint8_t method;
    std::vector<std::int16_t> keys;
    std::vector<std::uint16_t> order;
};

class SortTest : public SceneTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortTest, LeavesTheOrder)
{
    const SortCase& c = GetParam();
    SortMethod = c.method;
    SetKeys(c.keys);
    SortFaces();
    // The expected values are face numbers, not keys: for -30, -90, -60 the lowest key is face 1,
    // then face 2, then face 0.
    EXPECT_EQ(Order(c.keys.size()), c.order);
    // Only the order moves.
    for (std::size_t n = 0; n < c.keys.size(); ++n) EXPECT_EQ(FaceKey[n], c.keys[n]);
}

INSTANTIATE_TEST_SUITE_P(Methods, SortTest,
                         ::testing::Values(SortCase{"QuickOneFace", 1, {-7}, {0}},
                                           SortCase{"QuickThree", 1, {-30, -90, -60}, {1, 2, 0}},
                                           // Ties end as the partitioning leaves them.
                                           SortCase{"QuickFiveEqual", 1, {-5, -5, -5, -5, -5}, {3, 4, 2, 0, 1}},
                                           SortCase{"QuickTiesAmongOthers", 1, {-1, -2, -1, -2, -1}, {3, 1, 4, 0, 2}},
                                           SortCase{"QuickSignedKeys", 1, {100, -32768, 32767, -1, 0}, {1, 3, 4, 0, 2}},
                                           SortCase{"ExchangeThree", 3, {-30, -90, -60}, {1, 2, 0}},
                                           // Equal keys are never exchanged.
                                           SortCase{"ExchangeFiveEqual", 3, {-5, -5, -5, -5, -5}, {0, 1, 2, 3, 4}},
                                           SortCase{"ExchangeKeepsEqualKeysInTurn", 3, {2, 1, 1}, {1, 2, 0}},
                                           SortCase{"MethodZeroLeavesIt", 0, {-30, -90, -60}, {0, 1, 2}},
                                           SortCase{"MethodTwoLeavesIt", 2, {-30, -90, -60}, {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST_F(SceneTest, EmptySceneIsLeftUntouched)
{
    // Swapping entries 0 and 2 gives 2, 1, 0, which is neither the identity nor the sorted order
    // 1, 2, 0, so both a reset and a sort would show.
    SetKeys({-1, -3, -2});
    FaceOrder[0] = 2;
    FaceOrder[2] = 0;
    FaceTotal = 0;
    SortFaces();
    EXPECT_EQ(Order(3), (std::vector<std::uint16_t>{2, 1, 0}));
}

TEST_F(SceneTest, OnlyTheSceneFacesAreOrdered)
{
    // Face 3 has the lowest key and would come first if it were sorted. FaceTotal is lowered after
    // SetKeys, which sets it to 4.
    SetKeys({-1, -3, -2, -1000});
    FaceTotal = 3;
    SortFaces();
    EXPECT_EQ(Order(4), (std::vector<std::uint16_t>{1, 2, 0, 3}));
}

// A full scene of keys with many ties: both methods give a permutation in
// ascending key order.
TEST_F(SceneTest, FullSceneComesOutAscendingByEitherMethod)
{
    std::mt19937 random(451);
    // The range has only 101 values for 451 faces, so ties are certain.
    std::uniform_int_distribution<int> key(-700, -600);
    std::vector<std::int16_t> keys(451);
    for (std::int16_t& k : keys) k = static_cast<std::int16_t>(key(random));
    for (std::uint8_t method : {std::uint8_t{1}, std::uint8_t{3}}) {
        SortMethod = method;
        // The second method must start from the identity order too, not from the result of the
        // first.
        SetKeys(keys);
        SortFaces();
        std::vector<std::uint16_t> order = Order(keys.size());
        for (std::size_t p = 1; p < order.size(); ++p) {
            ASSERT_LE(FaceKey[order[p - 1]], FaceKey[order[p]]) << "method " << int{method} << " at " << p;
        }
        // Sorted face numbers equal 0, 1, 2 and so on only if no face was lost or doubled. This
        // destroys the painter's order, so the check of the keys comes first.
        std::sort(order.begin(), order.end());
        for (std::size_t p = 0; p < order.size(); ++p) ASSERT_EQ(order[p], p);
    }
}

// The listed quicksort leaves every entry where the plain one does, ties
// included, on keys of every kind and ranges of every length, the short
// ones that go to the plain form among them.
TEST(ListedQuicksort, ExchangesAsThePlainForm)
{
    std::mt19937 random(22);
    struct Keys {
        const char* name;
        std::int32_t low, high;
    };
    const Keys kinds[] = {{"all equal", -5, -5},         {"two values", 0, 1},
                          {"few values", -3, 3},         {"the ball's spread", -700, -50},
                          {"full range", -32768, 32767}, {"extremes", -32768, -32767}};
    for (const Keys& kind : kinds) {
        std::uniform_int_distribution<std::int32_t> key(kind.low, kind.high);
        for (std::int32_t count : {1, 2, 3, 8, 24, 25, 26, 31, 64, 220, 451, 2000}) {
            for (int order = 0; order < 4; ++order) {
                std::vector<KeyedFace> entries(static_cast<std::size_t>(count));
                for (std::int32_t n = 0; n < count; ++n)
                    entries[static_cast<std::size_t>(n)] = {static_cast<std::int16_t>(key(random)),
                                                            static_cast<std::uint16_t>(n)};
                // Random, ascending, descending, and ascending with the
                // ends exchanged.
                if (order == 1 || order == 3)
                    std::sort(entries.begin(), entries.end(), [](KeyedFace a, KeyedFace b) { return a.key < b.key; });
                if (order == 2)
                    std::sort(entries.begin(), entries.end(), [](KeyedFace a, KeyedFace b) { return a.key > b.key; });
                if (order == 3) std::swap(entries.front(), entries.back());
                std::vector<KeyedFace> plain = entries;
                QuicksortPlain(plain.data(), 0, count - 1);
                // The lists made one place at a time and, where the
                // processor has AVX-512, sixteen at a time.
                for (bool wide : {false, true}) {
                    AllowAvx512Vbmi(wide);
                    std::vector<KeyedFace> listed = entries;
                    std::vector<std::int32_t> scratch(2 * entries.size());
                    QuicksortListed(listed.data(), 0, count - 1, scratch.data());
                    AllowAvx512Vbmi(true);
                    for (std::int32_t n = 0; n < count; ++n) {
                        const KeyedFace a = plain[static_cast<std::size_t>(n)];
                        const KeyedFace b = listed[static_cast<std::size_t>(n)];
                        ASSERT_TRUE(a.key == b.key && a.face == b.face)
                            << kind.name << ", " << count << " faces, order " << order << ", wide " << wide << ", at "
                            << n;
                    }
                }
            }
        }
    }
}

}  // namespace
