// The twisting tube: the frame's values from Ticks, the ring circle and the
// sway with its truncating remainder, the tumble matrix, the projection with
// its near-depth clamp and 16-bit results, the tube's points at chosen
// Ticks, the textured and fog passes, the composite, the set-up, a run
// without music (WaveTable untouched), and the palette on the music's rows.
#include "parts/twisting_tube.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "driver/builtin_data.h"
#include "engine/engine_settings.h"
#include "engine/texture.h"
#include "engine/triangle_fill.h"
#include "gdm/test_modules.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/font.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "gfx/pcx.h"
#include "part_test_support.h"
#include "parts/run_data.h"
#include "parts/tube_geometry.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/program_settings.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"
#include "title_frames.h"
#include "tube_test_support.h"

namespace {

// The engine's sine table, which the angle look-ups read.
void EnsureSines()
{
    if (SinTable[512] != 1.0f) InitEngine();
}

void StartHeadlessWithSines()
{
    StartHeadless();
    // A new platform has a new extended-memory pool.
    Table7 = 0;
    EnsureSines();
}

// Table7 as the texture of the next set-up.
void ParkTexture(const Page& texture)
{
    ParkPage(Table7, texture);
}

// The soft glyph mask that the set-up must make of a font page.
std::unique_ptr<Page> ExpectedMask(const Page& font)
{
    auto mask = std::make_unique<Page>(font);
    for (std::uint32_t o = 1; o <= PictureBytes; ++o) {
        if (mask->bytes[o] != 0) mask->bytes[o] = 127;
    }
    BlurPage8(*mask);
    return mask;
}

TEST(TwistValues, EachFromTicks)
{
    const struct {
        std::uint32_t t;
        std::uint16_t roll, tilt, tumble;
        std::int16_t slide;
        std::uint32_t step;
    } cases[] = {
        {0, 0, 512, 0, 0, 0},
        // 512 cos(199 pi / 256) = -391.77, 900 sin(199 pi / 512) = 845.51.
        {199, 1592, 65144, 846, 796, 0},
        // The slide wraps exactly when the step count grows.
        {200, 1600, 65140, 847, 0, 1},
        {1234, 9872, 65103, 864, 136, 6},
        // The roll's full turn.
        {8192, 0, 512, 0, 768, 40},
        {100000, 13568, 65340, 64788, 0, 500},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TwistRoll(c.t), c.roll) << c.t;
        EXPECT_EQ(TwistTilt(c.t), c.tilt) << c.t;
        EXPECT_EQ(TwistTumble(c.t), c.tumble) << c.t;
        EXPECT_EQ(TwistSlide(c.t), c.slide) << c.t;
        EXPECT_EQ(TwistRingStep(c.t), c.step) << c.t;
    }
}

TEST(TubeShape, RingCircleHasRadius270)
{
    std::int16_t circle[RingCircleEntries];
    BuildRingCircle(circle);
    const struct {
        int k;
        std::int16_t r;
    } entries[] = {{0, 0}, {1, 7}, {4, 26}, {32, 191}, {64, 270}, {128, 0}, {192, -270}, {255, -7}};
    for (const auto& e : entries) EXPECT_EQ(circle[e.k], e.r) << e.k;
}

TEST(TubeShape, SwayUsesTheTruncatingRemainderOfRingMinusStep)
{
    const struct {
        std::uint32_t q;
        std::int16_t sway[TubeRings];
    } cases[] = {
        {0, {0, 5, 15, 23, 19, 0, -28, -53, -61, -42, 0, 52, 91, 99, 66}},
        // q > n: u is negative; ring 0 has no sway whatever u is.
        {1, {0, 0, 9, 23, 30, 24, 0, -33, -61, -68, -47, 0, 56, 99, 107}},
        {6, {0, 0, -9, -23, -30, -24, 0, 33, 61, 68, 47, 0, -56, -99, -107}},
        // The remainder matters: for ring 1, u = -299 rem 256 = -43 gives
        // 8 sin(-8.6 pi) = -7.6; u = -299 itself would give +4.7.
        {300, {0, -8, -15, -14, 0, 24, 46, 53, 38, 0, -47, -84, -91, -61, 0}},
    };
    for (const auto& c : cases) {
        std::int16_t sway[TubeRings];
        BuildTubeSway(c.q, sway);
        for (int n = 0; n < TubeRings; ++n) EXPECT_EQ(sway[n], c.sway[n]) << "q " << c.q << " ring " << n;
    }
}

TEST(TubeShape, MatrixIsARollWithATilt)
{
    EnsureSines();
    const struct {
        std::uint16_t a1, a2, a3;
        float m[9];
    } cases[] = {
        // K(0) = -1: no angles is no turn.
        {0, 0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        // A quarter roll: the screen column takes y, the row -x.
        {16384, 0, 0, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
        // T = 0: a tilt by pi / 64 only.
        {0,
         512,
         0,
         {0.9987954497337341f, 0, -0.049067676067352295f, 0, 1, 0, 0.049067676067352295f, 0, 0.9987954497337341f}},
        // T = 1234, every term at work.
        {9872,
         65103,
         864,
         {0.5823782682418823f, 0.8117908835411072f, 0.04279102757573128f, -0.80767822265625f, 0.5837892293930054f,
          -0.08274026215076447f, -0.09214873611927032f, 0.013624746352434158f, 0.9956520199775696f}},
    };
    for (const auto& c : cases) {
        const TubeMatrix t = MakeTubeMatrix(c.a1, c.a2, c.a3);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(t.M[i], c.m[i]) << "angles " << c.a1 << " " << c.a2 << " M" << i;
    }
}

TEST(TubeShape, ProjectionClampsTheDepthAndKeepsLow16Bits)
{
    EnsureSines();
    const TubeMatrix still = MakeTubeMatrix(0, 0, 0);
    const struct {
        std::int16_t x, y, z;
        TubeVertex v;
    } cases[] = {
        {0, 0, 1024, {160, 100, 1024}},
        {270, 135, 2048, {295, 167, 2048}},
        // Behind the viewer the depth is 1: 270 * 1024 + 160 = 276640 keeps
        // 14496; -276320 keeps -14176.
        {270, 0, -3200, {14496, 100, 1}},
        {-270, 0, -3200, {-14176, 100, 1}},
        {0, 0, 0, {160, 100, 1}},
        // The division truncates toward zero: -341.33 is -341.
        {-1000, -1000, 3000, {-181, -241, 3000}},
    };
    for (const auto& c : cases) {
        const TubeVertex v = ProjectTubePoint(c.x, c.y, c.z, still);
        EXPECT_EQ(v.X, c.v.X) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(v.Y, c.v.Y) << c.x << " " << c.y << " " << c.z;
        EXPECT_EQ(v.D, c.v.D) << c.x << " " << c.y << " " << c.z;
    }
}

// Every point of every tick the effect can show (30.7 s in the show at 464
// ticks a second, and on to 35 s) projects as by the extended sums.
TEST(TubeShape, ProjectionInDoubleGivesTheExtendedSumsPointsAtEveryTick)
{
    EnsureSines();
    std::int16_t circle[RingCircleEntries];
    std::int16_t sway[TubeRings];
    BuildRingCircle(circle);
    for (std::uint32_t t = 0; t < 16384; ++t) {
        BuildTubeSway(TwistRingStep(t), sway);
        const TubeMatrix matrix = MakeTubeMatrix(TwistRoll(t), TwistTilt(t), TwistTumble(t));
        for (int n = 0; n < TubeRings; ++n) {
            const auto z = static_cast<std::int16_t>((n - 4) * 800 + TwistSlide(t));
            for (int m = 0; m < TwistSegments; ++m) {
                const auto x = static_cast<std::int16_t>(sway[n] + circle[8 * m % 256]);
                const std::int16_t y = circle[(8 * m + 64) % 256];
                ASSERT_TRUE(ProjectsAsExtended(x, y, z, matrix)) << "T " << t;
            }
        }
    }
}

// The points projected four at a time against one at a time, on each path
// the processor allows: the tube's frames, any 16-bit coordinates under
// tumbles and under wide matrices (sums too large for double to decide),
// sums that end in exactly a half (decided by the extended sum), depths at
// 0, below it and wrapping past 16 bits, and every count up to two rows,
// with nothing written past the last point.
TEST(TubeShape, ProjectionOfManyPointsGivesThePointsOneAtATime)
{
    EnsureSines();
    struct Batch {
        TubeMatrix matrix;
        std::vector<std::int16_t> x, y, z;
    };
    std::vector<Batch> batches;
    std::int16_t circle[RingCircleEntries];
    std::int16_t sway[TubeRings];
    BuildRingCircle(circle);
    for (std::uint32_t t = 0; t < 16384; t += 37) {
        BuildTubeSway(TwistRingStep(t), sway);
        Batch b{MakeTubeMatrix(TwistRoll(t), TwistTilt(t), TwistTumble(t)), {}, {}, {}};
        for (int m = 0; m < TwistSegments; ++m) {
            for (int n = 0; n < TubeRings; ++n) {
                b.x.push_back(static_cast<std::int16_t>(sway[n] + circle[8 * m % 256]));
                b.y.push_back(circle[(8 * m + 64) % 256]);
                b.z.push_back(static_cast<std::int16_t>((n - 4) * 800 + TwistSlide(t)));
            }
        }
        batches.push_back(std::move(b));
    }
    std::mt19937 random(23);
    std::uniform_int_distribution<int> wide(-32768, 32767), angle(0, 65535);
    std::uniform_real_distribution<float> entry(-40.0f, 40.0f);
    for (int k = 0; k < 200; ++k) {
        Batch b{};
        if (k % 2 == 0) {
            b.matrix =
                MakeTubeMatrix(static_cast<std::uint16_t>(angle(random)), static_cast<std::uint16_t>(angle(random)),
                               static_cast<std::uint16_t>(angle(random)));
        } else {
            for (float& e : b.matrix.M) e = entry(random);
        }
        for (int i = 0; i < 64; ++i) {
            b.x.push_back(static_cast<std::int16_t>(wide(random) >> (k % 3 == 0 ? 0 : 6)));
            b.y.push_back(static_cast<std::int16_t>(wide(random) >> (k % 3 == 0 ? 0 : 6)));
            b.z.push_back(static_cast<std::int16_t>(wide(random) >> (k % 3 == 0 ? 0 : 4)));
        }
        batches.push_back(std::move(b));
    }
    // Halves: odd x times 0.5 in every sum; depths of 0.5 x + 1.5 z.
    Batch halves{{{0.5f, 0, 0, 0, 0.5f, 0, 0.5f, 0, 1.5f}}, {}, {}, {}};
    for (int i = 0; i < 40; ++i) {
        halves.x.push_back(static_cast<std::int16_t>(2 * (i * 37 % 400) - 401));
        halves.y.push_back(static_cast<std::int16_t>(2 * i + 1));
        halves.z.push_back(static_cast<std::int16_t>(i % 4 == 0 ? 0 : (i % 4 == 1 ? -500 : 10000 + 900 * i)));
    }
    batches.push_back(std::move(halves));

    for (const bool avx2 : {true, false}) {
        AllowAvx2(avx2);
        for (std::size_t k = 0; k < batches.size(); ++k) {
            const Batch& b = batches[k];
            const int count = static_cast<int>(b.x.size());
            const int rows = (count + TubeRings - 1) / TubeRings;
            const auto fast = std::make_unique<TubeRow[]>(static_cast<std::size_t>(rows));
            const auto plain = std::make_unique<TubeRow[]>(static_cast<std::size_t>(rows));
            ProjectTubePoints(b.x.data(), b.y.data(), b.z.data(), count, b.matrix, fast.get());
            ProjectTubePointsPlain(b.x.data(), b.y.data(), b.z.data(), count, b.matrix, plain.get());
            for (int i = 0; i < count; ++i) {
                const TubeVertex& one = ProjectTubePoint(b.x[i], b.y[i], b.z[i], b.matrix);
                const TubeVertex& f = fast[i / TubeRings][i % TubeRings];
                const TubeVertex& p = plain[i / TubeRings][i % TubeRings];
                ASSERT_TRUE(f.X == one.X && f.Y == one.Y && f.D == one.D)
                    << "batch " << k << " point " << i << " avx2 " << avx2;
                ASSERT_TRUE(p.X == one.X && p.Y == one.Y && p.D == one.D) << "batch " << k << " point " << i;
            }
        }
        // Two rows' worth, the second partly: the points wrap onto the next
        // row as V[i div 15][i mod 15].
        const Batch& b = batches.back();
        for (int count = 0; count <= 2 * TubeRings - 1; ++count) {
            TubeRow out[2];
            for (TubeRow& row : out) std::fill(row, row + TubeRings, TubeVertex{-7, -7, -7});
            ProjectTubePoints(b.x.data(), b.y.data(), b.z.data(), count, b.matrix, out);
            for (int i = 0; i < 2 * TubeRings; ++i) {
                const TubeVertex expected =
                    i < count ? ProjectTubePoint(b.x[i], b.y[i], b.z[i], b.matrix) : TubeVertex{-7, -7, -7};
                const TubeVertex& v = out[i / TubeRings][i % TubeRings];
                ASSERT_TRUE(v.X == expected.X && v.Y == expected.Y && v.D == expected.D)
                    << "count " << count << " point " << i << " avx2 " << avx2;
            }
        }
    }
    AllowAvx2(true);
}

TEST(TubeShape, CompositeShowsTheDifferenceUpTo128AndNeverOffsetZero)
{
    const struct {
        std::uint8_t tube, fog, shown;
    } cases[] = {
        {10, 5, 5},
        {40, 0, 40},
        // Below 0 wraps to 129 .. 255 and shows as 0.
        {5, 10, 0},
        {0, 1, 0},
        // A difference of exactly 128 shows entry 128, also when it wraps.
        {128, 0, 128},
        {0, 128, 128},
        {129, 0, 0},
        // A negative fog (-49 is byte 207) brightens, and may wrap past 128.
        {60, 207, 109},
        {100, 207, 0},
    };
    for (const auto& c : cases) {
        auto tube = FilledPage(c.tube), fog = FilledPage(c.fog);
        std::vector<std::uint8_t> screen(ScreenBytes, 0xEE);
        CompositeTube(*tube, *fog, screen.data());
        EXPECT_EQ(screen[0], 0xEE);
        EXPECT_EQ(screen[1], c.shown) << int(c.tube) << " - " << int(c.fog);
        EXPECT_EQ(screen[ScreenBytes - 1], c.shown) << int(c.tube) << " - " << int(c.fog);
    }
}

TEST(CompositeTube, GivesTheBytesOfTheOneByteForm)
{
    // Each path the processor allows, on noise and on the pages where every
    // difference is 0, 128, 129 or 255.
    for (const bool avx2 : {true, false}) {
        AllowAvx2(avx2);
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            const auto tube = NoisePage(seed), fog = NoisePage(seed + 10);
            std::vector<std::uint8_t> fast(ScreenBytes, 0xEE), plain(ScreenBytes, 0xEE);
            CompositeTube(*tube, *fog, fast.data());
            CompositeTubeScalar(*tube, *fog, plain.data());
            ASSERT_EQ(fast, plain) << "seed " << seed << " avx2 " << avx2;
        }
        for (const auto& [t, f] : {std::pair{0, 0}, {128, 0}, {129, 0}, {0, 1}, {255, 0}, {0, 255}}) {
            const auto tube = FilledPage(static_cast<std::uint8_t>(t)), fog = FilledPage(static_cast<std::uint8_t>(f));
            std::vector<std::uint8_t> fast(ScreenBytes, 0xEE), plain(ScreenBytes, 0xEE);
            CompositeTube(*tube, *fog, fast.data());
            CompositeTubeScalar(*tube, *fog, plain.data());
            ASSERT_EQ(fast, plain) << t << " - " << f << " avx2 " << avx2;
        }
    }
    AllowAvx2(true);
    // Into the tube's own page the walk reads what it has not yet written.
    auto fast = NoisePage(4), plain = NoisePage(4);
    const auto fog = NoisePage(5);
    CompositeTube(*fast, *fog, fast->data());
    CompositeTubeScalar(*plain, *fog, plain->data());
    EXPECT_EQ(fast->bytes, plain->bytes);
}

// A vertex grid for the passes: every point at depth 1 (no quad drawn)
// until a test places one.
class TubePassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto& segment : points) {
            for (auto& p : segment) p = {0, 0, 1};
        }
        // Each texel tells its quadrant: 1 top left, 2 top right, 3 bottom
        // left, 4 bottom right.
        for (int v = 0; v < 256; ++v) {
            for (int u = 0; u < 256; ++u) {
                texture->bytes[256 * v + u] = static_cast<std::uint8_t>(1 + (u >= 128) + 2 * (v >= 128));
            }
        }
    }
    // The quad from segment m to the next and ring n to the next over the
    // rectangle left .. right, top .. bottom, with the depths of its first
    // corner, of the next segment's two and of the first one's below. Only
    // the first is deep enough to start a quad unless told otherwise.
    void PlaceQuad(int m, int n, int left, int top, int right, int bottom, std::int16_t first = 1000,
                   std::int16_t next = 1, std::int16_t below = 1)
    {
        const int m2 = (m + 1) % TwistSegments;
        auto at = [](int v) { return static_cast<std::int16_t>(v); };
        points[m][n] = {at(left), at(top), first};
        points[m2][n] = {at(right), at(top), next};
        points[m2][n + 1] = {at(right), at(bottom), next};
        points[m][n + 1] = {at(left), at(bottom), below};
    }
    // The quad that starts at segment m + 1 of ring 13 made a line (with
    // the next one not started), so that all four corners of the quad at m
    // can be deep.
    void FlattenNextQuad(int m)
    {
        const int next = (m + 1) % TwistSegments, after = (m + 2) % TwistSegments;
        points[after][13] = {points[next][13].X, points[next][13].Y, 1};
        points[after][14] = {points[next][14].X, points[next][14].Y, 1};
    }
    int PixelsOutside(const Page& page, int left, int top, int right, int bottom)
    {
        int count = 0;
        for (int row = 0; row < 200; ++row) {
            for (int column = 0; column < 320; ++column) {
                const bool inside = row >= top && row <= bottom && column >= left && column <= right;
                if (!inside && page[At(row, column)] != 0) ++count;
            }
        }
        return count;
    }

    TubeVertex points[TwistSegments][TubeRings];
    std::unique_ptr<Page> texture = std::make_unique<Page>();
    std::unique_ptr<Page> page = FilledPage(0);
};

TEST_F(TubePassTest, EachQuadCarriesTheWholeTextureAlongSegmentAndRing)
{
    // The last segment joins segment 0; ring 13 joins ring 14.
    PlaceQuad(31, 13, 100, 50, 228, 178, 101);
    DrawTubeTextured(points, TwistSegments, *texture, *page);
    const struct {
        int row, column;
        std::uint8_t quadrant;
    } pixels[] = {{60, 120, 1}, {70, 210, 2}, {160, 110, 3}, {170, 200, 4}, {140, 220, 4}, {100, 180, 2}};
    for (const auto& p : pixels) EXPECT_EQ((*page)[At(p.row, p.column)], p.quadrant) << p.row << " " << p.column;
    EXPECT_EQ(PixelsOutside(*page, 99, 50, 228, 178), 0);
    EXPECT_GT(std::count_if(page->data(), page->data() + PictureBytes, [](auto b) { return b != 0; }), 126 * 126);
}

TEST_F(TubePassTest, OnlyAFirstCornerDeeperThan100StartsAQuad)
{
    PlaceQuad(3, 5, 100, 50, 228, 178, 100);
    DrawTubeTextured(points, TwistSegments, *texture, *page);
    EXPECT_EQ(PixelsOutside(*page, 0, 0, -1, -1), 0);
    PlaceQuad(3, 5, 100, 50, 228, 178, 101);
    DrawTubeTextured(points, TwistSegments, *texture, *page);
    EXPECT_GT(PixelsOutside(*page, 0, 0, -1, -1), 126 * 126);
    page->bytes.fill(0);
    points[3][5].D = 1;
    // Ring 14 is the tube's end, never the start of a quad (nor joined to
    // ring 0).
    points[3][14] = {100, 50, 5000};
    points[4][14] = {228, 50, 5000};
    points[4][0] = {228, 178, 1};
    points[3][0] = {100, 178, 1};
    DrawTubeTextured(points, TwistSegments, *texture, *page);
    DrawTubeFog(points, TwistSegments, *texture, *page);
    EXPECT_EQ(PixelsOutside(*page, 0, 0, -1, -1), 0);
}

TEST_F(TubePassTest, AQuadWithCornersAtTheViewerIsDrawnAndClipped)
{
    // The first corner is deep; the others project to far-off 16-bit values.
    points[0][2] = {160, 100, 500};
    points[1][2] = {14496, 100, 1};
    points[1][3] = {-14176, -32668, 1};
    points[0][3] = {15520, 19616, 1};
    auto guarded = std::make_unique<Page>();
    guarded->bytes.fill(0);
    std::fill(guarded->bytes.begin() + PictureBytes, guarded->bytes.end(), 0xCD);
    DrawTubeTextured(points, TwistSegments, *texture, *guarded);
    EXPECT_GT(std::count_if(guarded->data(), guarded->data() + PictureBytes, [](auto b) { return b != 0; }), 0);
    EXPECT_TRUE(
        std::all_of(guarded->data() + PictureBytes, guarded->data() + PageBytes, [](auto b) { return b == 0xCD; }));
}

TEST_F(TubePassTest, NearRingsAreDrawnOverFarOnes)
{
    PlaceQuad(7, 13, 100, 50, 228, 178);
    PlaceQuad(20, 0, 164, 50, 292, 178);
    DrawTubeTextured(points, TwistSegments, *texture, *page);
    // Column 200, row 60: the far quad's top right, the near one's top left.
    EXPECT_EQ((*page)[At(60, 200)], 1);
    EXPECT_EQ((*page)[At(60, 120)], 1);
    EXPECT_EQ((*page)[At(60, 280)], 2);
}

TEST_F(TubePassTest, FogCoversRings13To8Only)
{
    for (int ring = 0; ring <= 13; ++ring) {
        page->bytes.fill(0);
        SetUp();
        PlaceQuad(31, ring, 100, 50, 228, 178, 8000);
        DrawTubeFog(points, TwistSegments, *texture, *page);
        const int drawn = 14000 - PixelsOutside(*page, 0, 0, -1, -1);
        if (ring >= FirstFogRing) {
            EXPECT_LT(drawn, 14000 - 120 * 120) << "ring " << ring;
        } else {
            EXPECT_EQ(drawn, 14000) << "ring " << ring;
        }
    }
}

TEST_F(TubePassTest, FogIsDepthDiv80Minus50AtEachCorner)
{
    const struct {
        std::int16_t near, far;  // segment 31's corners, segment 0's
        std::uint8_t centre;  // at the quad's middle
    } cases[] = {
        {8000, 8000, 50},
        {4000, 4000, 0},
        {4079, 4079, 0},
        // Near the viewer the fog is negative: 2 - 50 = -48 is byte 208.
        {200, 200, 208},
        // Across the quad from 4080 (1) to 8080 (51).
        {4080, 8080, 26},
    };
    for (const auto& c : cases) {
        SetUp();
        page->bytes.fill(0);
        PlaceQuad(31, 13, 100, 50, 228, 178, c.near, c.far, c.near);
        FlattenNextQuad(31);
        DrawTubeFog(points, TwistSegments, *texture, *page);
        EXPECT_NEAR((*page)[At(114, 164)], c.centre, 1) << "depths " << c.near << " " << c.far;
        if (c.near == c.far) {
            EXPECT_EQ((*page)[At(60, 120)], c.centre) << c.near;
            EXPECT_EQ((*page)[At(170, 200)], c.centre) << c.near;
        } else {
            EXPECT_NEAR((*page)[At(114, 102)], 1, 1);
            EXPECT_NEAR((*page)[At(114, 226)], 51, 1);
        }
    }
}

class TwistingTubeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadlessWithSines();
        TakePagesAndRowOffsets();
        ASSERT_NO_FATAL_FAILURE(MakeTempDir("twisting-tube", directory));
    }
    static void TearDownTestSuite()
    {
        std::remove((directory + "/font2.pcx").c_str());
        rmdir(directory.c_str());
    }
    void SetUp() override
    {
        TempDir = ShortString(directory + "/");
        NoSound = true;
        auto texture = FilledPage(0);
        ParkTexture(*texture);
    }
    static void WriteFont()
    {
        const BuiltinFile& font = BuiltinFiles[2];
        WriteFile(directory + "/font2.pcx", font.bytes, font.size);
    }
    static void RemoveFont() { std::remove((directory + "/font2.pcx").c_str()); }
    // Display entries 128 .. 255 as the previous part might leave them.
    static void MarkUpperEntries()
    {
        for (int e = 128; e < 256; ++e) {
            SetColour(static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e % 64), 5, 60);
        }
    }

    static inline std::string directory;
};

TEST_F(TwistingTubeTest, SetUpClearsTheScreenAndLeavesTextureMaskPaletteAndRate)
{
    RemoveFont();
    auto texture = std::make_unique<Page>();
    for (std::uint32_t o = 0; o < PageBytes; ++o) texture->bytes[o] = static_cast<std::uint8_t>(o * 13 + o / 256);
    ParkTexture(*texture);
    // Without the font file PageB keeps its bytes and becomes the mask.
    MakeBlockFont(*PageB);
    (*PageB)[0] = 5;
    (*PageB)[static_cast<std::uint16_t>(PictureBytes)] = 9;
    (*PageB)[static_cast<std::uint16_t>(PictureBytes + 1)] = 9;
    const std::unique_ptr<Page> mask = ExpectedMask(*PageB);
    std::fill(Screen, Screen + ScreenBytes, 0x77);
    MarkUpperEntries();
    SetTimerRate(80);
    SetTicks(999);

    SetUpTwistingTube();

    EXPECT_TRUE(std::all_of(Screen, Screen + ScreenBytes, [](auto b) { return b == 0; }));
    EXPECT_TRUE(std::equal(texture->data(), texture->data() + PageBytes, TexPage->data()));
    EXPECT_TRUE(std::equal(mask->data(), mask->data() + PageBytes, PageB->data()));
    // Offset 0 is not part of the mask, offset 64000 is; the blur reaches
    // neither.
    EXPECT_EQ((*PageB)[0], 5);
    EXPECT_EQ((*PageB)[static_cast<std::uint16_t>(PictureBytes)], 127);
    EXPECT_EQ((*PageB)[static_cast<std::uint16_t>(PictureBytes + 1)], 9);
    EXPECT_LE(*std::max_element(PageB->data() + 1, PageB->data() + PictureBytes), 127);

    ExpectShowsSavedPalette();
    ExpectSavedEntries({{0, 0, 0, 0}, {64, 32, 32, 38}, {127, 63, 63, 63}, {128, 0, 5, 60}, {200, 8, 5, 60}});
    EXPECT_EQ(TwistCircle[64], 270);
    EXPECT_EQ(TwistCircle[192], -270);
    // Ticks from 0 at 464.27 a second: one frame of 1/70 s is 6.6 ticks.
    EXPECT_EQ(Ticks(), 0u);
    AdvanceVirtualClock();
    EXPECT_EQ(Ticks(), 6u);
}

TEST_F(TwistingTubeTest, SetUpLoadsTheFontImageIntoPageB)
{
    WriteFont();
    PageB->bytes.fill(0);
    SetUpTwistingTube();
    const Page mask = *PageB;
    PageB->bytes.fill(0);
    LoadPcx(TempDir + "font2.pcx", *PageB);
    ASSERT_GT(std::count_if(PageB->data(), PageB->data() + PictureBytes, [](auto b) { return b != 0; }), 1000);
    EXPECT_TRUE(std::equal(mask.data(), mask.data() + PageBytes, ExpectedMask(*PageB)->data()));
}

// Worked out apart from the program, at high precision with the single-
// precision sine table and matrix; none of the roundings is near a half.
TEST_F(TwistingTubeTest, FramePointsAtChosenTicks)
{
    WriteFont();
    SetUpTwistingTube();
    const std::vector<TubeFramePoints> cases = {
        {0,
         {{0, 4, {19616, 14436, 1}},
          {0, 10, {110, 157, 4794}},
          {5, 13, {156, 121, 7207}},
          {31, 8, {74, 185, 3191}},
          {16, 14, {119, 66, 7994}},
          {8, 6, {263, 100, 1610}},
          {24, 0, {15520, 100, 1}},
          {3, 2, {-13152, -32668, 1}}}},
        {200,
         {{0, 4, {4256, 14948, 18}},
          {0, 10, {199, 77, 4803}},
          {5, 13, {249, 33, 7166}},
          {31, 8, {177, 107, 3212}},
          {16, 14, {209, -18, 7943}},
          {8, 6, {373, -9, 1580}},
          {24, 0, {-10080, -24476, 1}},
          {3, 2, {160, 4196, 1}}}},
        {1234,
         {{0, 4, {1659, 1333, 142}},
          {0, 10, {255, 40, 4914}},
          {5, 13, {231, 13, 7295}},
          {31, 8, {271, 61, 3324}},
          {16, 14, {168, 7, 8107}},
          {8, 6, {299, -117, 1704}},
          {24, 0, {-32608, 24676, 1}},
          {3, 2, {9376, 10340, 1}}}},
        // A quarter roll later than T = 0, with the same tilt.
        {2048,
         {{0, 4, {1458, 6, 205}},
          {0, 10, {165, 100, 4999}},
          {5, 13, {131, 56, 7390}},
          {31, 8, {189, 134, 3401}},
          {16, 14, {76, 92, 8169}},
          {8, 6, {110, -38, 1790}},
          {24, 0, {20640, 14436, 1}},
          {3, 2, {-27488, 27748, 1}}}},
        {100000,
         {{0, 4, {4256, 8292, 1}},
          {0, 10, {235, 200, 4772}},
          {5, 13, {208, 158, 7183}},
          {31, 8, {263, 203, 3179}},
          {16, 14, {149, 166, 7987}},
          {8, 6, {235, -17, 1616}},
          {24, 0, {-13152, 24676, 1}},
          {3, 2, {26784, 4196, 1}}}},
    };
    ExpectTubePoints(cases, TwistingTubeFrame, TwistPoints);
}

// The passes drawn together against one after the other, on the frame's
// points at several ticks and on points anywhere (near the viewer, off the
// page, wrapped), into noise pages; and into one page for both, where the
// fog must come after the whole tube.
TEST_F(TwistingTubeTest, TubeAndFogTogetherGiveThePagesAndBlockOfThePassesInTurn)
{
    WriteFont();
    SetUpTwistingTube();
    const auto expectSame = [](const TubeRow* points, const char* what) {
        auto texture = NoisePage(21), tube = NoisePage(22), fog = NoisePage(23);
        auto tubeAlone = std::make_unique<Page>(*tube), fogAlone = std::make_unique<Page>(*fog);
        DrawTubeTextured(points, TwistSegments, *texture, *tubeAlone);
        DrawTubeFog(points, TwistSegments, *texture, *fogAlone);
        const TriangleParamBlock alone = TriangleParams;
        DrawTubeTexturedAndFog(points, TwistSegments, *texture, *tube, *fog);
        EXPECT_EQ(tube->bytes, tubeAlone->bytes) << what;
        EXPECT_EQ(fog->bytes, fogAlone->bytes) << what;
        // The same block, but for the page the fog went to (or without fog
        // the tube's).
        TriangleParamBlock expected = alone;
        if (alone.Destination == fogAlone.get()) expected.Destination = fog.get();
        if (alone.Destination == tubeAlone.get()) expected.Destination = tube.get();
        EXPECT_EQ(std::memcmp(&TriangleParams, &expected, sizeof expected), 0) << what;

        auto both = NoisePage(24), bothAlone = NoisePage(24);
        DrawTubeTextured(points, TwistSegments, *texture, *bothAlone);
        DrawTubeFog(points, TwistSegments, *texture, *bothAlone);
        DrawTubeTexturedAndFog(points, TwistSegments, *texture, *both, *both);
        EXPECT_EQ(both->bytes, bothAlone->bytes) << what;
    };
    for (const std::uint32_t ticks : {0u, 200u, 1234u, 2048u, 5001u, 100000u}) {
        SetTicks(ticks);
        TwistingTubeFrame();
        expectSame(TwistPoints, "ticks");
    }
    std::mt19937 random(5);
    std::uniform_int_distribution<int> wide(-32768, 32767), near(-100, 420), depth(-50, 9000);
    static TubeVertex points[TwistSegments][TubeRings];
    for (int trial = 0; trial < 20; ++trial) {
        for (auto& segment : points) {
            for (auto& p : segment) {
                auto& pick = trial % 4 == 0 ? wide : near;
                p = {static_cast<std::int16_t>(pick(random)), static_cast<std::int16_t>(pick(random)),
                     static_cast<std::int16_t>(depth(random))};
            }
        }
        expectSame(points, "random");
    }
    // No fog quad (rings 8 and on at the viewer): the block is the textured
    // pass's last; and the last quads of both passes off the page.
    for (auto& segment : points) {
        for (int n = 0; n < TubeRings; ++n)
            segment[n] = {static_cast<std::int16_t>(20 * n), 90, static_cast<std::int16_t>(n < 8 ? 500 : 50)};
    }
    expectSame(points, "no fog");
    for (auto& segment : points) {
        for (int n = 0; n < TubeRings; ++n) segment[n] = {static_cast<std::int16_t>(20 * n), -5, 500};
    }
    expectSame(points, "all above the page");
    // Segments 0 and 1 above, the rest on the page: each ring's last quad
    // is not drawn.
    for (int m = 2; m < TwistSegments; ++m) {
        for (int n = 0; n < TubeRings; ++n) points[m][n].Y = 90;
    }
    expectSame(points, "last quads above the page");
}

// The sway is made again only when the ring step changes; whatever the
// ticks before, each frame's sway is that of its own step, also on a step
// back and after a new set-up.
TEST_F(TwistingTubeTest, EachFrameSwaysByItsOwnRingStep)
{
    WriteFont();
    SetUpTwistingTube();
    for (const std::uint32_t ticks : {0u, 199u, 200u, 150u, 5000u, 5001u, 0u}) {
        SetTicks(ticks);
        TwistingTubeFrame();
        std::int16_t expected[TubeRings];
        BuildTubeSway(TwistRingStep(ticks), expected);
        EXPECT_TRUE(std::equal(expected, expected + TubeRings, TwistSway)) << ticks;
    }
    std::fill(TwistSway, TwistSway + TubeRings, std::int16_t{0});
    SetUpTwistingTube();
    SetTicks(0);
    TwistingTubeFrame();
    std::int16_t expected[TubeRings];
    BuildTubeSway(0, expected);
    EXPECT_TRUE(std::equal(expected, expected + TubeRings, TwistSway)) << "after a new set-up";
}

TEST_F(TwistingTubeTest, WithoutMusicARunShowsOneFrameOfTubeFogAndName)
{
    WriteFont();
    // A texture of one value: the tube is 40 wherever it is drawn.
    auto texture = FilledPage(40);
    ParkTexture(*texture);
    MarkUpperEntries();
    // The diamond tunnel later reads what the sector tunnel left here.
    for (int k = 0; k < 256; ++k) WaveTable[k] = static_cast<std::int8_t>(k * 37);
    const double before = ClockSeconds();
    TwistingTube(13);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(WaveTable[k], static_cast<std::int8_t>(k * 37)) << k;
    EXPECT_EQ(std::lround((ClockSeconds() - before) * 70), 1);
    EXPECT_EQ(Ticks(), 6u);

    // Row 0 without music: scale 63.
    for (int e : {1, 64, 127, 128, 255}) {
        const Colour shown = GetColour(static_cast<std::uint8_t>(e));
        EXPECT_EQ(shown.r, SavedPalette[3 * e] * 63 / 64) << e;
        EXPECT_EQ(shown.g, SavedPalette[3 * e + 1] * 63 / 64) << e;
        EXPECT_EQ(shown.b, SavedPalette[3 * e + 2] * 63 / 64) << e;
    }

    EXPECT_EQ(Screen[0], 0);
    for (std::uint32_t o = 1; o < PictureBytes; ++o) {
        const auto v = static_cast<std::uint8_t>((*PageD)[static_cast<std::uint16_t>(o)] -
                                                 (*PageC)[static_cast<std::uint16_t>(o)]);
        ASSERT_EQ(Screen[o], v > 128 ? 0 : v) << o;
    }

    // The name: the mask added from column 140, row 180, held to 127.
    auto name = FilledPage(0);
    DrawTextAdd("LuMiNa K77", 140, 180, *PageB, *name, 0);
    int namePixels = 0, tubePixels = 0;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const std::uint8_t b = (*PageD)[At(row, column)], added = (*name)[At(row, column)];
            if (added != 0) {
                ++namePixels;
                ASSERT_TRUE(b == std::min(127, 40 + added) || b == added) << row << " " << column;
            } else {
                ASSERT_TRUE(b == 0 || b == 40) << row << " " << column;
            }
            if (b == 40) ++tubePixels;
        }
    }
    EXPECT_GT(namePixels, 500);
    // The tube fills the view but for its far end, about 34 pixels wide
    // around column 118 at T = 0 (the tilt turns it left), and the filler's
    // column 319.
    EXPECT_EQ((*PageD)[At(100, 118)], 0);
    EXPECT_EQ((*PageC)[At(100, 118)], 0);
    EXPECT_EQ((*PageD)[At(100, 60)], 40);
    EXPECT_EQ((*PageD)[At(100, 200)], 40);
    EXPECT_GT(tubePixels, 56000);

    // The fog: 0 over the near rings at the edges, around D div 80 - 50 at
    // the far ones: between rings 13 and 14 from 40 to 49.
    EXPECT_EQ((*PageC)[At(5, 5)], 0);
    EXPECT_EQ((*PageC)[At(195, 310)], 0);
    const TubeVertex &ring13 = TwistPoints[5][13], &ring14 = TwistPoints[5][14];
    const std::uint8_t farFog = (*PageC)[At((ring13.Y + ring14.Y) / 2, (ring13.X + ring14.X) / 2)];
    EXPECT_GE(farFog, ring13.D / 80 - 50);
    EXPECT_LE(farFog, ring14.D / 80 - 50);
}

TEST(TwistingTubeMusic, BrightnessFallsOverEachPattern)
{
    StartHeadlessWithSines();
    TakePagesAndRowOffsets();
    auto texture = FilledPage(7);
    ParkTexture(*texture);

    std::string dir;
    ASSERT_NO_FATAL_FAILURE(MakeTempDir("twisting-tube-music", dir));
    ASSERT_NO_FATAL_FAILURE(StartFixtureMusic());

    SetUpTwistingTube();
    bool seen[64] = {};
    while (ClockSeconds() < FixturePatternSeconds) {
        TwistingTubeFrame();
        const std::uint8_t row = MusicRow();
        ASSERT_LT(row, 64);
        seen[row] = true;
        const int scale = 63 - row;
        for (int e : {1, 64, 100, 127}) {
            const Colour shown = GetColour(static_cast<std::uint8_t>(e));
            ASSERT_EQ(shown.b, SavedPalette[3 * e + 2] * scale / 64) << "row " << int(row) << " entry " << e;
            ASSERT_EQ(shown.r, SavedPalette[3 * e] * scale / 64) << "row " << int(row) << " entry " << e;
        }
        AdvanceVirtualClock();
    }
    // The first row of the pattern is all but full brightness, the last black.
    EXPECT_TRUE(seen[0]);
    EXPECT_TRUE(seen[63]);
    EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), 64);
    StopFixtureMusic();
    NoSound = true;
    rmdir(dir.c_str());
}

}  // namespace
