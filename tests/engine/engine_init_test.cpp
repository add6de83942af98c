// The engine's start: tables, defaults and banner; installation and its
// memory check; texture buffers.
#include "engine/engine_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene_arrays.h"
#include "engine/texture.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

// Each test starts from the defaults of a fresh InitEngine with 300000 bytes free, so a test that
// changes a setting such as MemoryCheck does so after set-up and leaves nothing to the next.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stream 2 is standard error, the one stream that EXPECT_EXIT matches its pattern against.
        SetConsoleMirror(ConsoleMirror::Stream, 2);
        SetFreeMemory(300000);
        InitEngine();
    }
    void TearDown() override { UninstallEngine(); }
};

TEST_F(EngineTest, SineTableIsSinglePrecisionOfTheExtendedSine)
{
    EXPECT_EQ(SinTable[0], 0.0f);
    EXPECT_EQ(SinTable[512], 1.0f);
    EXPECT_EQ(SinTable[1536], -1.0f);
    // pi itself is rounded, so the half turn is a tiny value, not 0.
    EXPECT_NE(SinTable[1024], 0.0f);
    EXPECT_LT(std::fabs(SinTable[1024]), 1e-18f);
    // sin of the extended pi, which lies just above pi, rounded to single.
    EXPECT_EQ(SinTable[1024], -5.01655761266833202e-20f);
    // Index 2048 is a whole turn. It is compared with a tolerance because a multiple of the
    // rounded pi misses 0 slightly, as the half turn does.
    EXPECT_NEAR(SinTable[2048], SinTable[0], 1e-18f);
    // A step of pi / 1024 everywhere, within single precision.
    for (int i = 0; i < SinTableSize; ++i) ASSERT_NEAR(SinTable[i], std::sin(i * 3.14159265358979 / 1024), 6e-8) << i;
}

TEST_F(EngineTest, ReciprocalTable)
{
    // The entries are 4096 / n in whole numbers: 4096 / 3 = 1365.33 gives 1365 and 4096 / 255 =
    // 16.06 gives 16. Entry 0 has no quotient and holds 0.
    EXPECT_EQ(RecipTable[0], 0);
    EXPECT_EQ(RecipTable[1], 4096);
    EXPECT_EQ(RecipTable[3], 1365);
    EXPECT_EQ(RecipTable[255], 16);
}

TEST_F(EngineTest, DefaultsAndBanner)
{
    EXPECT_EQ(MaxFaces, 0);
    EXPECT_EQ(MaxPoints, 0);
    EXPECT_FALSE(Installed);
    EXPECT_TRUE(MemoryCheck);
    EXPECT_FALSE(Verbose);
    EXPECT_FALSE(ShowNegative);
    EXPECT_TRUE(ShowPositive);
    EXPECT_EQ(DepthNearLimit, 32000);
    EXPECT_EQ(DepthFarLimit, -32000);
    EXPECT_EQ(SortMethod, 1);
    EXPECT_EQ(FovScale, 32);
    EXPECT_TRUE(UseNormalAngleOffset);
    // The OR of the three is 0 only when each of them is 0.
    EXPECT_EQ(ViewOffset.x | ViewOffset.y | ViewOffset.z, 0);
    EXPECT_EQ(NormalAngleOffset.x | NormalAngleOffset.y | NormalAngleOffset.z, 0);

    EXPECT_EQ(ConsoleRowText(1), "Vortan PI-mode V3.1415");
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(EngineTest, InitEngineClearsWhatWasOnTheConsole)
{
    // The banner of set-up left the cursor on row 2, so this text lands there, and row 2 must be
    // empty after the second start.
    WriteLine("left over");
    InitEngine();
    EXPECT_EQ(ConsoleRowText(1), "Vortan PI-mode V3.1415");
    EXPECT_EQ(ConsoleRowText(2), "");
}

// 10 * 450 + 12 * 240 + 248 bytes.
constexpr std::int32_t SystemDemand = 7628;

TEST_F(EngineTest, InstallsWhenFreeMemoryEqualsTheDemand)
{
    SetFreeMemory(SystemDemand);
    InstallEngine(450, 240);
    EXPECT_TRUE(Installed);
    EXPECT_EQ(MaxFaces, 450);
    EXPECT_EQ(MaxPoints, 240);
    // The index runs to 450 inclusive: both arrays have one entry more than MaxFaces, and each
    // starts out holding its own index.
    for (int i = 0; i <= 450; ++i) {
        ASSERT_EQ(FaceOrder[i], i);
        ASSERT_EQ(FaceKey[i], i);
    }
    // The demand covers the arrays with room to spare.
    EXPECT_GE(FreeMemory(), 0);
}

TEST_F(EngineTest, MemoryShortageReportsFiveLinesAndEndsWithCodeOne)
{
    // One byte below the demand is the smallest shortage. The exit happens in the child process of
    // the death test, so this process goes on with the engine not installed.
    SetFreeMemory(SystemDemand - 1);
    EXPECT_EXIT(InstallEngine(450, 240), ::testing::ExitedWithCode(1),
                "Memory error!\nNot enough memory free!\nFree mem        : 7627\n"
                "Demanded memory : 7628\nMemory needed   : 1\n");
}

TEST_F(EngineTest, DemandIsFormedInSixteenBits)
{
    // 10 * 6000 + 12 * 1000 + 248 = 72248 wraps to 6712.
    SetFreeMemory(6711);
    EXPECT_EXIT(InstallEngine(6000, 1000), ::testing::ExitedWithCode(1),
                "Free mem        : 6711\nDemanded memory : 6712\nMemory needed   : 1\n");
}

TEST_F(EngineTest, FreeMemoryIsComparedAsA32BitValue)
{
    // Only the low 16 bits of 65536 + 7627 would be too few.
    SetFreeMemory(65536 + SystemDemand - 1);
    // 73163 bytes are free against a demand of 7628, while the low half alone would be 7627, one
    // too few.
    InstallEngine(450, 240);
    EXPECT_TRUE(Installed);
}

TEST_F(EngineTest, NoCheckWhenMemoryCheckIsOff)
{
    // InitEngine turns the check on, so it is switched off after set-up.
    MemoryCheck = false;
    SetFreeMemory(SystemDemand - 1);
    InstallEngine(450, 240);
    EXPECT_TRUE(Installed);
}

TEST_F(EngineTest, SecondInstallKeepsCapacitiesAndArrays)
{
    InstallEngine(450, 240);
    const std::uint16_t* faces = FaceA;
    const std::int32_t afterFirst = FreeMemory();
    // Smaller capacities on purpose: had they been taken, MaxFaces would drop to 10 while the
    // arrays still held 450 faces.
    InstallEngine(10, 10);
    EXPECT_EQ(MaxFaces, 450);
    EXPECT_EQ(MaxPoints, 240);
    EXPECT_EQ(FaceA, faces);
    EXPECT_EQ(FreeMemory(), afterFirst);
}

TEST_F(EngineTest, SecondInstallStillChecksTheMemoryFirst)
{
    InstallEngine(450, 240);
    SetFreeMemory(SystemDemand - 1);
    // The second call would allocate nothing, yet it exits, so the memory check runs before the
    // test for an installed engine.
    EXPECT_EXIT(InstallEngine(450, 240), ::testing::ExitedWithCode(1), "Demanded memory : 7628\n");
}

TEST_F(EngineTest, UninstallReleasesOnceAndGivesTheMemoryBack)
{
    const std::int32_t before = FreeMemory();
    InstallEngine(450, 240);
    EXPECT_LT(FreeMemory(), before);
    UninstallEngine();
    EXPECT_FALSE(Installed);
    EXPECT_EQ(FaceA, nullptr);
    EXPECT_EQ(FreeMemory(), before);
    // A repeated call must not free again or credit the memory twice. TearDown depends on this, as
    // it makes yet another call after this one.
    UninstallEngine();
    EXPECT_EQ(FreeMemory(), before);
}

TEST_F(EngineTest, TextureBufferIsOneZeroedPage)
{
    const std::int32_t before = FreeMemory();
    Page* buffer = nullptr;
    AllocTexture(buffer);
    ASSERT_NE(buffer, nullptr);
    // The count falls by exactly 65536, with no extra for the heap's own use.
    EXPECT_EQ(FreeMemory(), before - 65536);
    (*buffer)[65535] = 7;
    EXPECT_EQ(buffer->bytes[65535], 7);
    FreeTexture(buffer);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(FreeMemory(), before);
}

TEST_F(EngineTest, HeapThatCannotGrantEndsWithRuntimeError203)
{
    // 1000 bytes cannot hold a page of 65536. The exit code equals the number of the runtime
    // error.
    SetFreeMemory(1000);
    Page* buffer = nullptr;
    EXPECT_EXIT(AllocTexture(buffer), ::testing::ExitedWithCode(203), "Runtime error 203");
}

}  // namespace
