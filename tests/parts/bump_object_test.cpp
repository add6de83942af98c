// The bump-lit 3D object: the flash per row, the light's and the object's
// motion, the bump lighting with its wraps, the set-up, the frame's scene
// and picture, the page that is never cleared, a run without music and a
// run on real music that ends when the song wraps, releasing the object.
#include "parts/bump_object.h"
#include "parts/beat_flash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/builtin_data.h"
#include "engine/engine_settings.h"
#include "engine/face_order.h"
#include "engine/object_file.h"
#include "engine/object_prep.h"
#include "engine/radial_textures.h"
#include "engine/rotation.h"
#include "engine/scene_arrays.h"
#include "engine/scene_build.h"
#include "engine/scene_objects.h"
#include "engine/texture.h"
#include "gdm/test_modules.h"
#include "gfx/block_store.h"
#include "gfx/cpu_features.h"
#include "gfx/pages.h"
#include "gfx/palette.h"
#include "part_test_support.h"
#include "parts/run_data.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/frame_watch.h"
#include "platform/keyboard.h"
#include "platform/kit.h"
#include "platform/program_settings.h"
#include "platform/system.h"
#include "platform/timer.h"
#include "sound/music.h"
#include "sound/sound_setup.h"

namespace {

// ---- The frame's values ----

TEST(BumpObjectValues, FourFlashesAPatternEachFadingByFourARow)
{
    // Flash start row, its value, the last row of its fade.
    struct Flash {
        int first, value, last;
    };
    const Flash flashes[] = {{4, 63, 15}, {17, 59, 31}, {40, 63, 47}, {53, 59, 63}};
    for (int row = 0; row < 64; ++row) {
        int expected = 0;
        for (const Flash& f : flashes) {
            if (row >= f.first && row <= f.last) expected = f.value - 4 * (row - f.first);
        }
        EXPECT_EQ(BeatFlashAdd(static_cast<std::uint8_t>(row)), expected) << "row " << row;
    }
    EXPECT_EQ(BeatFlashAdd(16), 0);
    EXPECT_EQ(BeatFlashAdd(17), 59);
    EXPECT_EQ(BeatFlashAdd(47), 35);
    EXPECT_EQ(BeatFlashAdd(15), 19);
}

TEST(BumpObjectValues, LightAndObjectMotionFromTicks)
{
    struct Case {
        std::uint32_t t;
        std::int32_t column, row, p, q;
        std::int16_t depth;
    };
    const Case cases[] = {
        {0, 128, -12, 340, 340, -50},
        {100, 34, 29, 115, 246, -37},  // 140 sin = 93.78, 340 cos = 114.54, 20 sin = 12.69
        {214, -12, 143, -296, -21, -67},  // the light farthest left
        {300, 15, 227, -292, -223, -32},
        {400, 99, 268, 66, -339, -58},  // the light lowest
        {1000, 6, 128, 325, 77, -61},  // 140 cos(5 pi / 2) is a hair above 0
        {70000, 266, 268, -66, 324, -42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LightColumn(c.t), c.column) << c.t;
        EXPECT_EQ(LightRow(c.t), c.row) << c.t;
        EXPECT_EQ(SwingP(c.t), c.p) << c.t;
        EXPECT_EQ(SwingQ(c.t), c.q) << c.t;
        EXPECT_EQ(ObjectDepth(c.t), c.depth) << c.t;
    }
    EXPECT_EQ(ObjectDepth(64), -30);
    EXPECT_EQ(ObjectDepth(192), -70);
}

// ---- Bump lighting ----

class BumpLightTest : public ::testing::Test {
protected:
    static std::vector<std::uint16_t> OffsetsOf(const Page& relief)
    {
        std::vector<std::uint16_t> offsets(PageBytes);
        MakeReliefOffsets(relief, offsets.data());
        return offsets;
    }
    static std::vector<std::uint8_t> Repeated(const Page& light)
    {
        std::vector<std::uint8_t> twice(2 * PageBytes);
        RepeatLightMap(light, twice.data());
        return twice;
    }
    void SetUp() override
    {
        for (std::uint32_t o = 0; o < PageBytes; ++o) light_->bytes[o] = static_cast<std::uint8_t>(o * 7 + o / 256 * 3);
        lit_->bytes.fill(0xEE);
    }
    std::uint8_t Light(std::int64_t offset) const { return light_->bytes[static_cast<std::size_t>(offset & 0xFFFF)]; }

    std::unique_ptr<Page> relief_ = std::make_unique<Page>();
    std::unique_ptr<Page> light_ = std::make_unique<Page>();
    std::unique_ptr<Page> lit_ = std::make_unique<Page>();
};

TEST_F(BumpLightTest, FlatReliefShowsTheLightMapShiftedAndLeavesOffsetZero)
{
    struct Shift {
        std::int32_t column, row;
    };
    for (const Shift s : {Shift{128, -12}, Shift{-12, 268}, Shift{0, 0}, Shift{268, 143}}) {
        relief_->bytes.fill(77);
        lit_->bytes.fill(0xEE);
        BumpLight(*lit_, *relief_, *light_, s.column, s.row);
        EXPECT_EQ(lit_->bytes[0], 0xEE);
        for (std::int64_t o = 1; o < PageBytes; ++o) {
            ASSERT_EQ(lit_->bytes[static_cast<std::size_t>(o)], Light(o + 256 * s.row + s.column))
                << "offset " << o << " shift " << s.column << ", " << s.row;
        }
    }
}

TEST_F(BumpLightTest, SlopesAreByteDifferencesOfTheNeighboursAndWrapAtThePagesEnds)
{
    // One raised byte of 5 on a relief of 0: left of it the slope across is
    // 0 - 5 = 251, right of it 5; above it the slope down is 251, below it
    // 5. Raised at offset 0, its neighbours lie at both ends of the page.
    struct Neighbour {
        int delta;  // from the raised byte
        int dx, dy;
    };
    const Neighbour neighbours[] = {{-1, 251, 0}, {1, 5, 0}, {-256, 0, 251}, {256, 0, 5}, {2, 0, 0}, {257, 0, 0}};
    for (int raised : {40000, 0, 255, 65280}) {
        relief_->bytes.fill(0);
        relief_->bytes[static_cast<std::size_t>(raised)] = 5;
        BumpLight(*lit_, *relief_, *light_, 20, 3);
        for (const Neighbour& n : neighbours) {
            const int o = (raised + n.delta) & 0xFFFF;
            if (o == 0) continue;
            EXPECT_EQ(lit_->bytes[static_cast<std::size_t>(o)], Light(256 * n.dy + n.dx + 256 * 3 + 20 + o))
                << "raised " << raised << " delta " << n.delta;
        }
    }
}

TEST_F(BumpLightTest, GivesTheBytesOfTheOneOffsetForm)
{
    // Noise reaches every slope and every light offset, the shifts every
    // wrap of the 16-bit sum.
    struct Shift {
        std::int32_t column, row;
    };
    std::uint32_t seed = 1;
    for (const Shift s : {Shift{128, -12}, Shift{-12, 268}, Shift{0, 0}, Shift{268, 143}}) {
        const auto relief = NoisePage(seed++);
        const auto light = NoisePage(seed++);
        auto plain = FilledPage(0xEE);
        BumpLightScalar(*plain, *relief, *light, s.column, s.row);
        for (const bool avx2 : {true, false}) {
            AllowAvx2(avx2);
            lit_->bytes.fill(0xEE);
            BumpLight(*lit_, *relief, *light, s.column, s.row);
            ASSERT_EQ(lit_->bytes, plain->bytes) << "shift " << s.column << ", " << s.row << " avx2 " << avx2;
            const std::vector<std::uint8_t> twice = Repeated(*light);
            for (const std::uint8_t* lightTwice : {static_cast<const std::uint8_t*>(nullptr), twice.data()}) {
                lit_->bytes.fill(0xEE);
                // The copy's byte 0 is not written, as the lit page's is not.
                auto copy = FilledPage(0x11);
                BumpLightFromOffsets(*lit_, OffsetsOf(*relief).data(), *light, s.column, s.row, lightTwice,
                                     copy->data());
                ASSERT_EQ(lit_->bytes, plain->bytes) << "from offsets, shift " << s.column << ", " << s.row << " avx2 "
                                                     << avx2 << " repeated map " << (lightTwice != nullptr);
                plain->bytes[0] = 0x11;
                EXPECT_EQ(copy->bytes, plain->bytes) << "the copy, repeated map " << (lightTwice != nullptr);
                plain->bytes[0] = 0xEE;
            }
        }
    }
    AllowAvx2(true);
}

// Reliefs at the ends of a byte, flat and alternating between them, so
// that every slope is 0, 1 or 255 and the offsets wrap on every pixel.
TEST_F(BumpLightTest, ExtremeReliefsGiveTheBytesOfTheOneOffsetForm)
{
    auto stripes = FilledPage(0);
    for (std::uint32_t o = 0; o < PageBytes; ++o) stripes->bytes[o] = (o + o / 256) % 2 == 0 ? 0xFF : 0;
    const auto light = NoisePage(11);
    const std::unique_ptr<Page> reliefs[] = {FilledPage(0), FilledPage(0xFF), std::move(stripes)};
    for (std::size_t r = 0; r < std::size(reliefs); ++r) {
        auto plain = FilledPage(0xEE);
        BumpLightScalar(*plain, *reliefs[r], *light, 255, -255);
        for (const bool avx2 : {true, false}) {
            AllowAvx2(avx2);
            lit_->bytes.fill(0xEE);
            BumpLight(*lit_, *reliefs[r], *light, 255, -255);
            ASSERT_EQ(lit_->bytes, plain->bytes) << "relief " << r << " avx2 " << avx2;
            const std::vector<std::uint8_t> twice = Repeated(*light);
            for (const std::uint8_t* lightTwice : {static_cast<const std::uint8_t*>(nullptr), twice.data()}) {
                lit_->bytes.fill(0xEE);
                BumpLightFromOffsets(*lit_, OffsetsOf(*reliefs[r]).data(), *light, 255, -255, lightTwice);
                ASSERT_EQ(lit_->bytes, plain->bytes)
                    << "from offsets, relief " << r << " avx2 " << avx2 << " repeated map " << (lightTwice != nullptr);
            }
        }
    }
    AllowAvx2(true);
}

// The light map as its own lit page: the walk from the offsets goes down
// as the one-offset form does, reading what it has not yet written above.
TEST_F(BumpLightTest, LightingTheLightMapInPlaceFromOffsetsKeepsTheDownwardWalk)
{
    // The repeated map, a copy from before the walk, is not read then.
    const auto relief = NoisePage(21);
    auto plain = NoisePage(22);
    const std::vector<std::uint8_t> twice = Repeated(*plain);
    BumpLightScalar(*plain, *relief, *plain, 30, 40);
    for (const std::uint8_t* lightTwice : {static_cast<const std::uint8_t*>(nullptr), twice.data()}) {
        auto fast = NoisePage(22);
        BumpLightFromOffsets(*fast, OffsetsOf(*relief).data(), *fast, 30, 40, lightTwice);
        EXPECT_EQ(fast->bytes, plain->bytes) << "repeated map " << (lightTwice != nullptr);
    }
}

TEST_F(BumpLightTest, LightingTheReliefInPlaceKeepsTheDownwardWalk)
{
    auto fast = NoisePage(7);
    auto plain = NoisePage(7);
    BumpLight(*fast, *fast, *light_, 30, 40);
    BumpLightScalar(*plain, *plain, *light_, 30, 40);
    EXPECT_EQ(fast->bytes, plain->bytes);
}

// ---- The part on the real pages and the program's own ball ----

std::uint8_t ReliefByte(std::uint32_t o)
{
    return static_cast<std::uint8_t>((o * 13 + o / 256 * 5) % 90);
}

bool operator==(const SceneObject& a, const SceneObject& b)
{
    return a.FaceEnd == b.FaceEnd && a.Texture == b.Texture && a.Destination == b.Destination && a.Type == b.Type &&
        a.Colour == b.Colour;
}

class BumpObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadless();
        TakePages();
    }
    void SetUp() override
    {
        SetConsoleMirror(ConsoleMirror::Stream, 2);
        SetFreeMemory(300000);
        UninstallEngine();
        InitEngine();
        InstallEngine(450, 240);
        ASSERT_NO_FATAL_FAILURE(MakeTempDir("bump-object", dir_));
        if (Ball.X == nullptr) {
            const BuiltinFile& file = BuiltinFiles[3];
            ASSERT_STREQ(file.name, "kule.vex");
            WriteFile(dir_ + "/kule.vex", file.bytes, file.size);
            LoadObject(dir_ + "/kule.vex", Ball);
            CentreObject(Ball);
            Calcnormals(Ball);
            DeformObject(Ball, 100, 140, 100, 0);
        }
        if (Table12 == 0) Table12 = XmsAlloc(64);
        ASSERT_NE(Table12, 0);
        for (std::uint32_t o = 0; o < PageBytes; ++o) relief_->bytes[o] = ReliefByte(o);
        PushPage(*relief_, PageBytes, Table12);

        NoSound = true;
        UseVirtualClock(70);
        for (int i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), 10, 20, 30);
        PageB->bytes.fill(0x33);
        std::fill(Screen, Screen + ScreenBytes, std::uint8_t{0x44});
        Randomize(5);
        PrepareBumpObject();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir_);
        UninstallEngine();
        InitEngine();
        UseVirtualClock(70);
    }

    // What ADDOBJECT leaves for the given angles and depth: screen places,
    // depths and texture coordinates of the ball's points, and its faces.
    struct Scene {
        std::vector<std::int16_t> x, y, depth;
        std::vector<std::uint8_t> u, v;
        std::vector<std::uint16_t> order;
        SceneObject slot;
        bool operator==(const Scene&) const = default;
    };
    static Scene TakeScene()
    {
        Scene s;
        for (std::uint16_t i = 0; i < PointTotal; ++i) {
            s.x.push_back(ScreenX[i]);
            s.y.push_back(ScreenY[i]);
            s.depth.push_back(PointDepth[i]);
            s.u.push_back(TexU[i]);
            s.v.push_back(TexV[i]);
        }
        s.order.assign(FaceOrder, FaceOrder + FaceTotal);
        s.slot = ObjectSlot[1];
        return s;
    }
    static Scene SceneOf(std::uint16_t alpha, std::uint16_t beta, std::uint16_t gamma, std::int16_t depth)
    {
        ClearScene();
        ADDOBJECT(Ball, alpha, beta, gamma, 0, 160, 100, depth, 4, PageD, PageB);
        SortFaces();
        return TakeScene();
    }

    std::string dir_;
    std::unique_ptr<Page> relief_ = std::make_unique<Page>();
};

TEST_F(BumpObjectTest, SetUpPullsTheReliefMakesTheLightMapAndTheRedRamp)
{
    EXPECT_EQ(PageC->bytes, relief_->bytes);

    auto light = std::make_unique<Page>();
    Randomize(5);
    MakeRadialTexture(*light, 0, 40, 1);
    BlurTexture(*light);
    EXPECT_EQ(TexPage->bytes, light->bytes);

    std::vector<Colour> prepared;
    for (int i = 0; i < 256; ++i) prepared.push_back(GetColour(static_cast<std::uint8_t>(i)));
    for (int i = 0; i < 256; ++i) SetColour(static_cast<std::uint8_t>(i), 10, 20, 30);
    RampRed(0);
    for (int i = 0; i < 256; ++i) {
        const Colour ramp = GetColour(static_cast<std::uint8_t>(i));
        EXPECT_TRUE(ramp.r == prepared[i].r && ramp.g == prepared[i].g && ramp.b == prepared[i].b) << i;
        EXPECT_EQ(SavedPalette[3 * i], ramp.r) << i;
        EXPECT_EQ(SavedPalette[3 * i + 1], ramp.g) << i;
        EXPECT_EQ(SavedPalette[3 * i + 2], ramp.b) << i;
    }
    EXPECT_EQ(prepared[200].g, 20);  // entries past the ramp stay

    EXPECT_FALSE(ShowPositive);
    EXPECT_TRUE(ShowNegative);
    EXPECT_EQ(DepthNearLimit, -50);
    EXPECT_TRUE(std::all_of(PageB->data(), PageB->data() + PictureBytes, [](auto b) { return b == 0; }));
    EXPECT_EQ((*PageB)[64000], 0x33);
    EXPECT_TRUE(std::all_of(Screen, Screen + ScreenBytes, [](auto b) { return b == 0; }));
}

TEST_F(BumpObjectTest, SetUpStartsTicksAtZeroAtRate80)
{
    EXPECT_EQ(Ticks(), 0u);
    UseVirtualClock(1);
    SetTicks(0);
    AdvanceVirtualClock();
    // 1193182 / (257 * 80) = 58.03 ticks a second.
    EXPECT_EQ(Ticks(), 58u);
}

TEST_F(BumpObjectTest, FrameLightsTheReliefAndBuildsTheBallFromTicks)
{
    struct Case {
        std::uint32_t t;
        std::int32_t column, row;
        std::uint16_t alpha, beta, gamma;
        std::int16_t depth;
    };
    // alpha = 16 q, beta = 16 p, gamma = 128 t, each modulo 65536.
    const Case cases[] = {
        {0, 128, -12, 5440, 5440, 0, -50},
        {100, 34, 29, 3936, 1840, 12800, -37},
        {300, 15, 227, 61968, 60864, 38400, -32},
        {70000, 266, 268, 5184, 64480, 47104, -42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        SetTicks(c.t);
        BumpObjectFrame();
        const Scene shown = TakeScene();
        ASSERT_EQ(ObjectCount, 1);
        EXPECT_EQ(shown.slot.Type, 4);
        EXPECT_EQ(shown.slot.Texture, PageD);
        EXPECT_EQ(shown.slot.Destination, PageB);
        EXPECT_EQ(shown.slot.Colour, 0);
        EXPECT_GT(shown.order.size(), 50u);

        for (std::int64_t o = 1; o < PageBytes; ++o) {
            const auto at = [](std::int64_t k) { return static_cast<std::uint16_t>(k & 0xFFFF); };
            const std::uint8_t dx = static_cast<std::uint8_t>((*PageC)[at(o - 1)] - (*PageC)[at(o + 1)]);
            const std::uint8_t dy = static_cast<std::uint8_t>((*PageC)[at(o - 256)] - (*PageC)[at(o + 256)]);
            ASSERT_EQ((*PageD)[at(o)], (*TexPage)[at(256 * dy + dx + 256 * c.row + c.column + o)]) << o;
        }

        EXPECT_TRUE(SceneOf(c.alpha, c.beta, c.gamma, c.depth) == shown);
        // One unit off in an angle or the depth is another scene.
        EXPECT_FALSE(SceneOf(c.alpha, c.beta, static_cast<std::uint16_t>(c.gamma + 128), c.depth) == shown);
        EXPECT_FALSE(SceneOf(c.alpha, c.beta, c.gamma, static_cast<std::int16_t>(c.depth - 1)) == shown);

        auto screen = std::make_unique<Page>();
        std::copy(Screen, Screen + ScreenBytes, screen->data());
        auto blurred = std::make_unique<Page>(*screen);
        BlurPageInto(*PageB, *blurred);
        EXPECT_EQ(screen->bytes, blurred->bytes);
    }
}

// Every point of the ball turned as at every tick the effect can show
// (46.1 s in the show at 58 ticks a second, and on to 70 s): the turn's
// sums rounded in double are those of the extended sums. (Its normals are
// kept as they are: type 4 with no offsets.)
TEST_F(BumpObjectTest, TurnRoundedInDoubleGivesTheExtendedSumsAtEveryTick)
{
    ASSERT_EQ(ViewOffset.x | ViewOffset.y | ViewOffset.z, 0);
    for (std::uint32_t t = 0; t < 4096; ++t) {
        const Rotation r =
            MakeRotation(static_cast<std::uint16_t>(16 * SwingQ(t)), static_cast<std::uint16_t>(16 * SwingP(t)),
                         static_cast<std::uint16_t>(128 * t));
        for (std::uint32_t i = 0; i <= Ball.PointMax; ++i) {
            for (const auto& row : r.m) {
                ASSERT_EQ(RoundDot(row, Ball.X[i], Ball.Y[i], Ball.Z[i]),
                          ExtendedRoundDot(row, Ball.X[i], Ball.Y[i], Ball.Z[i]))
                    << "T " << t << " point " << i;
            }
        }
    }
}

// A frame whose light has not moved may keep the lit page as it is, but
// not one that was changed in between: it is lit again whole.
TEST_F(BumpObjectTest, AFrameLightsAPageChangedSinceTheLastOneAgain)
{
    SetTicks(100);
    BumpObjectFrame();
    const auto lit = std::make_unique<Page>(*PageD);
    const std::vector<std::uint8_t> screen(Screen, Screen + ScreenBytes);
    BumpObjectFrame();
    EXPECT_EQ(PageD->bytes, lit->bytes);
    for (const std::uint16_t o : {1, 1000, 65535}) PageD->bytes[o] = static_cast<std::uint8_t>(~lit->bytes[o]);
    PageD->bytes[0] = 0x5A;
    BumpObjectFrame();
    lit->bytes[0] = 0x5A;
    EXPECT_EQ(PageD->bytes, lit->bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(Screen, Screen + ScreenBytes), screen);
    // The light moved: the page is lit for its new place.
    SetTicks(110);
    ASSERT_NE(LightColumn(110), LightColumn(100));
    BumpObjectFrame();
    auto moved = FilledPage(0x5A);
    BumpLightScalar(*moved, *PageC, *TexPage, LightColumn(110), LightRow(110));
    EXPECT_EQ(PageD->bytes, moved->bytes);
}

TEST_F(BumpObjectTest, TheBallsInsideIsTexturedFromTheLitPage)
{
    // The eye sits inside the ball (radius about 165, depth offset -30 ..
    // -70): the inward faces fill most of the frame, in colours of the lit
    // texture, never in column 319.
    SetTicks(100);
    BumpObjectFrame();
    std::set<std::uint8_t> lit(PageD->data(), PageD->data() + PageBytes);
    int drawn = 0;
    for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 320; ++column) {
            const std::uint8_t b = (*PageB)[static_cast<std::uint16_t>(320 * row + column)];
            if (b == 0) continue;
            ++drawn;
            ASSERT_TRUE(lit.count(b)) << column << ", " << row;
            ASSERT_NE(column, 319);
        }
    }
    EXPECT_GT(drawn, 30000);
}

TEST_F(BumpObjectTest, NothingClearsPageBBetweenFrames)
{
    // Frame 710's own drawing, on a page that its texels (0 .. 127) never
    // hold. It leaves a few holes where faces too close to the eye are
    // dropped, besides column 319, which the filler never draws.
    auto own = std::make_unique<Page>();
    own->bytes.fill(0xEE);
    Page* const pageB = PageB;
    PageB = own.get();
    SetTicks(710);
    BumpObjectFrame();
    PageB = pageB;

    // The same frame over what earlier frames left.
    for (std::uint32_t o = 0; o < PageBytes; ++o) PageB->bytes[o] = static_cast<std::uint8_t>(128 + o % 97);
    auto before = std::make_unique<Page>(*PageB);
    SetTicks(710);
    BumpObjectFrame();
    int kept = 0;
    for (std::uint32_t o = 0; o < PictureBytes; ++o) {
        if (own->bytes[o] == 0xEE) {
            ASSERT_EQ(PageB->bytes[o], before->bytes[o]) << o;
            if (o % 320 != 319) ++kept;
        } else {
            ASSERT_EQ(PageB->bytes[o], own->bytes[o]) << o;
        }
    }
    EXPECT_GT(kept, 0);
}

TEST_F(BumpObjectTest, WithoutMusicOneFrameThenTheBallIsReleased)
{
    int frames = 0;
    const FrameWatch counting([](const PresentedFrame&, void* count) { ++*static_cast<int*>(count); }, &frames);
    BumpObject(30);
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(std::any_of(Screen, Screen + ScreenBytes, [](auto b) { return b > 0; }));
    for (const void* array :
         {static_cast<const void*>(Ball.X), static_cast<const void*>(Ball.Y), static_cast<const void*>(Ball.Z),
          static_cast<const void*>(Ball.A), static_cast<const void*>(Ball.B), static_cast<const void*>(Ball.C),
          static_cast<const void*>(Ball.NX), static_cast<const void*>(Ball.NY), static_cast<const void*>(Ball.NZ)}) {
        EXPECT_EQ(array, nullptr);
    }
    // Without music the row is 0: no flash.
    EXPECT_EQ(GetColour(100).r, SavedPalette[300]);
}

// Every frame shown on real music: the flash of the frame's row, and the
// song's time when the part ends.
struct MusicRun {
    int frames = 0;
    int flashMismatches = 0;
    std::set<int> rowsSeen;
    std::set<int> flashesAt16, flashesAt17;
};

void WatchFrame(const PresentedFrame& frame, void* context)
{
    const std::uint8_t* palette = frame.palette;
    auto& run = *static_cast<MusicRun*>(context);
    ++run.frames;
    // Time stands still until the frame is shown: the row is the frame's.
    const std::uint8_t row = MusicRow();
    run.rowsSeen.insert(row);
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k) {
            const int expected = std::min(SavedPalette[3 * i + k] + BeatFlashAdd(row), 63);
            if ((palette[3 * i + k] & 63) != expected) ++run.flashMismatches;
        }
    }
    // Entry 0 is black: it shows the flash itself.
    if (row == 16) run.flashesAt16.insert(palette[1]);
    if (row == 17) run.flashesAt17.insert(palette[1]);
    // A part that missed the wrap would run on; a key ends it.
    if (run.frames == 3000) PushKey(' ');
}

TEST_F(BumpObjectTest, OnMusicItFlashesOnTheRowsAndEndsWhenTheSongWraps)
{
    ASSERT_NO_FATAL_FAILURE(StartFixtureMusic());
    const double started = ClockSeconds();

    MusicRun run;
    {
        const FrameWatch watching(WatchFrame, &run);
        BumpObject(30);
    }
    const double played = ClockSeconds() - started;
    const std::uint8_t loops = MusicLoops(255);
    StopFixtureMusic();
    NoSound = true;

    const double song = FixturePatternSeconds * static_cast<double>(FixtureOrders.size());
    EXPECT_LT(run.frames, 3000);
    EXPECT_EQ(loops, 1);
    // The first end test after the wrap ends it: within a frame of the end.
    EXPECT_GE(played, song);
    EXPECT_LT(played, song + 2.0 / 70);
    EXPECT_EQ(run.flashMismatches, 0);
    EXPECT_EQ(run.rowsSeen.size(), 64u);
    EXPECT_EQ(run.flashesAt16, std::set<int>{0});
    EXPECT_EQ(run.flashesAt17, std::set<int>{59});
    EXPECT_EQ(Ball.X, nullptr);
}

}  // namespace
