// Work pages: allocation and release, row offsets, fill, copy, byte-pair swap.
#include "gfx/pages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gfx_test_pages.h"
#include "platform/display.h"
#include "platform/system.h"

namespace {

using ::testing::ExitedWithCode;

TEST(RowOffsets, EntriesWrapModulo65536)
{
    // Multiples of 320 are kept in 16 bits: row 204 starts at 65280, and row 205 at 65600 - 65536
    // = 64, back near the top of the page.
    BuildRowOffsets(RowOffset, 320);
    EXPECT_EQ(RowOffset[0], 0);
    EXPECT_EQ(RowOffset[1], 320);
    EXPECT_EQ(RowOffset[199], 63680);
    EXPECT_EQ(RowOffset[204], 65280);
    EXPECT_EQ(RowOffset[205], 64);
    EXPECT_EQ(RowOffset[255], (255 * 320) % 65536);
}

TEST(AllocPage, TakesAWholePageFromTheHeapAndFreeGivesItBack)
{
    // The heap is compared with its own level at the start, so the test doesn't depend on how much
    // is free when it runs.
    const std::int32_t before = FreeMemory();
    Page* page = nullptr;
    AllocPage(page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(FreeMemory(), before - 65536);
    // The whole 64 KB window is usable.
    (*page)[65535] = 1;
    FreePage(page);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(FreeMemory(), before);
}

TEST(AllocPageDeathTest, HeapThatCannotGrantAPageEndsWith203)
{
    // The statement runs in a child process that ends with it, so the heap limit set there, one
    // byte short of a page, doesn't reach later tests.
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            SetFreeMemory(65535);
            Page* page = nullptr;
            AllocPage(page);
        },
        ExitedWithCode(203), "Runtime error 203");
}

TEST(FreePageDeathTest, ReleasingAPageNotTakenEndsWith204)
{
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            auto notFromTheHeap = FilledPage(0);
            Page* page = notFromTheHeap.get();
            FreePage(page);
        },
        ExitedWithCode(204), "Runtime error 204");
}

TEST(FreePageDeathTest, ReleasingAPageTwiceEndsWith204)
{
    // FreePage clears the pointer it is given, so a second call with the same variable would pass
    // null. The copy still holds the old address and makes this a true second release.
    EXPECT_EXIT(
        {
            ConsoleToStderr();
            Page* page = nullptr;
            AllocPage(page);
            Page* copy = page;
            FreePage(page);
            FreePage(copy);
        },
        ExitedWithCode(204), "Runtime error 204");
}

TEST(FillPage, FillsThePictureOnlyAndCopyShowsIt)
{
    auto page = FilledPage(0xAB);
    // Screen starts at 0x55, so the zeros found there later can only have come through CopyPage
    // and not from an earlier test.
    std::fill(std::begin(Screen), std::end(Screen), std::uint8_t{0x55});
    FillPage(*page, 0);
    CopyPage(*page, Screen);
    EXPECT_TRUE(std::all_of(std::begin(Screen), std::end(Screen), [](std::uint8_t b) { return b == 0; }));
    for (std::uint32_t o = 0; o < PictureBytes; ++o) ASSERT_EQ(page->bytes[o], 0) << o;
    for (std::uint32_t o = PictureBytes; o < PageBytes; ++o) ASSERT_EQ(page->bytes[o], 0xAB) << o;
}

TEST(CopyPage, CopiesThePictureAndLeavesTheRestOfTheDestination)
{
    auto source = PatternPage();
    auto destination = FilledPage(0xCD);
    CopyPage(*source, *destination);
    for (std::uint32_t o = 0; o < PictureBytes; ++o) ASSERT_EQ(destination->bytes[o], PatternByte(o)) << o;
    for (std::uint32_t o = PictureBytes; o < PageBytes; ++o) ASSERT_EQ(destination->bytes[o], 0xCD) << o;
}

TEST(SwapBytePairs, SwapsEveryPairUpToOneBeyondThePicture)
{
    auto source = PatternPage();
    auto destination = FilledPage(0xEE);
    SwapBytePairs(*source, *destination);
    // k = 32000 is the pair at offsets 64000 and 64001, the last one swapped; from 64002 on the
    // destination must keep its 0xEE.
    for (std::uint32_t k = 0; k <= 32000; ++k) {
        ASSERT_EQ(destination->bytes[2 * k], PatternByte(2 * k + 1)) << k;
        ASSERT_EQ(destination->bytes[2 * k + 1], PatternByte(2 * k)) << k;
    }
    for (std::uint32_t o = 64002; o < PageBytes; ++o) ASSERT_EQ(destination->bytes[o], 0xEE) << o;
}

TEST(SwapBytePairs, InPlaceReadsBothBytesBeforeWriting)
{
    auto page = PatternPage();
    // Source and destination are the same page, so writing one byte of a pair before reading the
    // other would leave both equal. Offsets 0 and 1 hold 3 and 10 and must end as 10 and 3.
    SwapBytePairs(*page, *page);
    for (std::uint32_t k = 0; k <= 32000; ++k) {
        ASSERT_EQ(page->bytes[2 * k], PatternByte(2 * k + 1)) << k;
        ASSERT_EQ(page->bytes[2 * k + 1], PatternByte(2 * k)) << k;
    }
}

TEST(SwapBytePairs, PictureOfTwoByTwoBlocksIsUnchangedInPlace)
{
    auto page = std::make_unique<Page>();
    for (std::uint32_t o = 0; o < PageBytes; ++o) {
        const std::uint32_t row = o / 320, column = o % 320;
        // Columns 2c and 2c + 1 get the same value, and a row is an even 320 bytes long, so no
        // pair straddles two rows. Each swap therefore exchanges equal bytes.
        page->bytes[o] = static_cast<std::uint8_t>((row / 2) * 13 + (column / 2) * 5);
    }
    const auto before = page->bytes;
    SwapBytePairs(*page, *page);
    EXPECT_EQ(page->bytes, before);
}

}  // namespace
