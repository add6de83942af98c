// The extended-memory block store over the in-process manager: round trips,
// refused and missing blocks, double frees, and the two messages.
#include "gfx/block_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "gfx_test_pages.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/halt.h"
#include "platform/xms_manager.h"

namespace {

using ::testing::ExitedWithCode;

constexpr std::uint32_t PoolKb = 1024;
constexpr const char* FatalLines = "Yo XmS isn't feeling very well \\(ai ai ai\\)\n\\.\\.\\.\n";

class XmsPool : public ::testing::Environment {
public:
    void SetUp() override { SetXmsPoolKb(PoolKb); }
};
const auto* const Pool = ::testing::AddGlobalTestEnvironment(new XmsPool);

TEST(BlockStore, PushOfAWholePageThenPullOfAPictureGivesTheFirst64000Bytes)
{
    const std::uint16_t block = XmsAlloc(65);
    ASSERT_NE(block, 0);
    auto source = PatternPage();
    PushPage(*source, PageBytes, block);
    auto destination = FilledPage(0xEE);
    PullPage(block, *destination, PictureBytes);
    for (std::uint32_t o = 0; o < PictureBytes; ++o) ASSERT_EQ(destination->bytes[o], PatternByte(o)) << o;
    for (std::uint32_t o = PictureBytes; o < PageBytes; ++o) ASSERT_EQ(destination->bytes[o], 0xEE) << o;
    EXPECT_TRUE(XmsFree(block));
}

TEST(BlockStore, MovesAtAnOffsetInsideTheBlockOnly)
{
    const std::uint16_t block = XmsAlloc(65);
    ASSERT_NE(block, 0);
    auto source = PatternPage();
    EXPECT_TRUE(XmsPush(source->data(), 1000, block, 65560));
    auto destination = FilledPage(0);
    EXPECT_TRUE(XmsPull(block, 65560, 1000, destination->data()));
    for (std::uint32_t o = 0; o < 1000; ++o) ASSERT_EQ(destination->bytes[o], PatternByte(o)) << o;
    // 66560 bytes: the last move that fits ends at the block's end.
    EXPECT_FALSE(XmsPush(source->data(), 1002, block, 65560));
    EXPECT_FALSE(XmsPull(block, 65560, 1002, destination->data()));
    EXPECT_TRUE(XmsFree(block));
}

TEST(BlockStore, FreeingABlockTwiceFailsTheSecondTime)
{
    const std::uint16_t block = XmsAlloc(65);
    ASSERT_NE(block, 0);
    EXPECT_TRUE(XmsFree(block));
    EXPECT_FALSE(XmsFree(block));
}

TEST(BlockStore, RefusedAllocationGivesHandleZeroAndItsPullsLeaveThePage)
{
    EXPECT_EQ(XmsAlloc(PoolKb + 1), 0);
    auto page = PatternPage();
    PullPage(0, *page, PictureBytes);
    EXPECT_EQ(page->bytes, PatternPage()->bytes);
    EXPECT_FALSE(XmsPull(0, 0, PictureBytes, page->data()));
    // Handle 0 on both sides would be a move within ordinary memory, to the
    // address named by the block offset; it must fail before any request.
    std::uint8_t target[16] = {};
    EXPECT_FALSE(XmsPush(page->data(), sizeof target, 0, static_cast<std::uint32_t>(0x40)));
    EXPECT_FALSE(XmsPull(0, static_cast<std::uint32_t>(0x40), sizeof target, target));
}

TEST(BlockStore, PullFromAFreedBlockLeavesThePage)
{
    const std::uint16_t block = XmsAlloc(65);
    ASSERT_NE(block, 0);
    auto source = FilledPage(1);
    PushPage(*source, PageBytes, block);
    EXPECT_TRUE(XmsFree(block));
    auto page = PatternPage();
    PullPage(block, *page, PageBytes);
    EXPECT_EQ(page->bytes, PatternPage()->bytes);
}

TEST(BlockStore, PullLongerThanAPageIsRefused)
{
    // The block holds 66560 bytes, the page 65536.
    const std::uint16_t block = XmsAlloc(65);
    ASSERT_NE(block, 0);
    auto page = PatternPage();
    PullPage(block, *page, 66560);
    EXPECT_EQ(page->bytes, PatternPage()->bytes);
    EXPECT_TRUE(XmsFree(block));
}

TEST(BlockStore, FreeWarningIsOneLineAndTheProgramGoesOn)
{
    ClearText();
    XmsFreeWarning();
    EXPECT_EQ(ConsoleRowText(1), "Yo XmS is out of BaLaNcE!!!");
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST(BlockStoreDeathTest, FatalWritesItsTwoLinesAndEndsWithCodeZero)
{
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            XmsFatal();
        },
        ExitedWithCode(0), FatalLines);
}

// Run at the end of XmsFatal: exit code 3 (and a reason) unless the screen
// was cleared and holds the two lines at the top, in text mode.
void CheckFatalScreenAtExit()
{
    bool cleared = true;
    for (int row = 3; row <= ConsoleRows; ++row) cleared = cleared && ConsoleRowText(row).empty();
    if (InGraphicsMode() || !cleared || ConsoleRowText(1) != "Yo XmS isn't feeling very well (ai ai ai)" ||
        ConsoleRowText(2) != "...") {
        std::fputs("screen not cleared before the two lines\n", stderr);
        std::_Exit(3);
    }
}

TEST(BlockStoreDeathTest, FatalClearsTheScreenBeforeItsLines)
{
    // The precalculation's screen is up when a push fails; the graphics mode
    // stands for any display state the text mode has to replace.
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            for (int row = 1; row <= 6; ++row) WriteLine("32vare inflation [oooooooooo]");
            SetGraphicsMode();
            AddExitHandler(CheckFatalScreenAtExit);
            XmsFatal();
        },
        ExitedWithCode(0), FatalLines);
}

TEST(BlockStoreDeathTest, PushIntoARefusedBlockIsFatal)
{
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            auto page = FilledPage(0);
            PushPage(*page, PageBytes, XmsAlloc(PoolKb + 1));
        },
        ExitedWithCode(0), FatalLines);
}

TEST(BlockStoreDeathTest, PushLongerThanAPageIsFatal)
{
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            const std::uint16_t block = XmsAlloc(65);
            if (block == 0) std::_Exit(2);
            auto page = FilledPage(0);
            PushPage(*page, 66560, block);
        },
        ExitedWithCode(0), FatalLines);
}

TEST(BlockStoreDeathTest, WithoutAManagerEveryOperationFailsAndTheFirstPushIsFatal)
{
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            SetXmsPoolKb(0);
            ForgetXmsManager();
            auto page = FilledPage(0);
            // Exit codes other than 0 name the check that failed.
            if (XmsAlloc(65) != 0) std::_Exit(2);
            if (XmsFree(1)) std::_Exit(3);
            if (XmsPull(1, 0, 2, page->data())) std::_Exit(4);
            PullPage(1, *page, PictureBytes);
            PushPage(*page, PageBytes, 1);
        },
        ExitedWithCode(0), FatalLines);
}

}  // namespace
