// The extended-memory pool: handles, refusals and checked moves.
#include "platform/xms_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A block asked for as 65 KB holds 66560 bytes, so a 65536-byte page fits with 1024 bytes to
// spare.
constexpr std::uint32_t BlockBytes = 65 * 1024;

// A handle of 0 marks the side that is ordinary memory, and that side's offset field then carries
// the address itself. The fields run length, source handle, source offset, target handle, target
// offset.
XmsMoveRequest Push(const void* from, std::uint32_t length, std::uint16_t handle, std::uint32_t offset)
{
    return {length, 0, reinterpret_cast<std::uintptr_t>(from), handle, offset};
}

XmsMoveRequest Pull(std::uint16_t handle, std::uint32_t offset, std::uint32_t length, void* to)
{
    return {length, handle, offset, 0, reinterpret_cast<std::uintptr_t>(to)};
}

class XmsTest : public ::testing::Test {
protected:
    // The pool belongs to the whole process, not to the fixture, so a size set by one test would
    // otherwise carry over into the next.
    void TearDown() override { SetXmsPoolKb(16384); }
};

TEST_F(XmsTest, WithoutAManagerEverythingFails)
{
    SetXmsPoolKb(0);
    std::vector<std::uint8_t> page(64, 1);
    EXPECT_FALSE(XmsManagerPresent());
    EXPECT_EQ(XmsManagerAlloc(65), 0);
    EXPECT_EQ(XmsManagerAlloc(0), 0);
    EXPECT_FALSE(XmsManagerFree(1));
    EXPECT_FALSE(XmsManagerMove(
        {64, 0, reinterpret_cast<std::uintptr_t>(page.data()), 0, reinterpret_cast<std::uintptr_t>(page.data() + 32)}));
}

TEST_F(XmsTest, TheDefaultPoolHoldsTheTwelveTables)
{
    // Twelve blocks of 65 KB come to 780 KB, far below the pool's 16384.
    SetXmsPoolKb(16384);
    std::set<std::uint16_t> handles;
    for (int i = 0; i < 12; ++i) {
        const std::uint16_t handle = XmsManagerAlloc(65);
        EXPECT_NE(handle, 0);
        handles.insert(handle);
    }
    // The set drops duplicates, so twelve entries also prove that no handle was given out twice.
    EXPECT_EQ(handles.size(), 12u);
}

TEST_F(XmsTest, AllocationBeyondThePoolIsRefusedUntilABlockIsFreed)
{
    // Exactly two blocks of 65 KB fit, which is why even 1 KB more is refused below. Freeing one
    // leaves 65 KB: a request for 66 still fails and one for 65 succeeds.
    SetXmsPoolKb(130);
    const std::uint16_t a = XmsManagerAlloc(65);
    const std::uint16_t b = XmsManagerAlloc(65);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(XmsManagerAlloc(1), 0);
    EXPECT_TRUE(XmsManagerFree(a));
    EXPECT_EQ(XmsManagerAlloc(66), 0);
    EXPECT_NE(XmsManagerAlloc(65), 0);
}

TEST_F(XmsTest, FreeingTwiceOrAnUnknownHandleFails)
{
    SetXmsPoolKb(1024);
    const std::uint16_t handle = XmsManagerAlloc(65);
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(XmsManagerFree(handle));
    EXPECT_FALSE(XmsManagerFree(handle));
    EXPECT_FALSE(XmsManagerFree(0));
    EXPECT_FALSE(XmsManagerFree(static_cast<std::uint16_t>(handle + 1)));
    std::uint8_t byte[2] = {};
    // The length is even and the offset is 0, so the freed handle is the one reason left for a
    // refusal.
    EXPECT_FALSE(XmsManagerMove(Push(byte, 2, handle, 0))) << "a freed block takes no moves";
}

TEST_F(XmsTest, APushOfAWholePageComesBackByAShorterPull)
{
    SetXmsPoolKb(1024);
    const std::uint16_t handle = XmsManagerAlloc(65);
    std::vector<std::uint8_t> page(65536);
    // Adding i / 256 makes each run of 256 bytes differ from the one before: byte 0 is 0 and byte
    // 256 is 1, so data displaced by 256 bytes would not compare equal.
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    ASSERT_TRUE(XmsManagerMove(Push(page.data(), 65536, handle, 0)));
    // The filler shows whether a pull writes past its length: the last 1536 bytes must still be
    // 0xEE.
    std::vector<std::uint8_t> back(65536, 0xEE);
    ASSERT_TRUE(XmsManagerMove(Pull(handle, 0, 64000, back.data())));
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 64000, page.begin()));
    EXPECT_TRUE(std::all_of(back.begin() + 64000, back.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

TEST_F(XmsTest, MovesAreCheckedForEvenLengthAndTheBlocksBounds)
{
    SetXmsPoolKb(1024);
    const std::uint16_t handle = XmsManagerAlloc(65);
    std::vector<std::uint8_t> page(BlockBytes + 16, 5);
    struct MoveCase {
        const char* name;
        XmsMoveRequest request;
        bool done;
    };
    // The wrapping case adds 0xFFFFFFF0 and 0x20, which in 32 bits gives 0x10 and would pass a
    // plain comparison of the sum with the block's size. "One past the end" reaches 66558 + 4 =
    // 66562, two bytes over.
    const MoveCase cases[] = {
        {"whole block", Push(page.data(), BlockBytes, handle, 0), true},
        {"ends at the block's end", Push(page.data(), 2, handle, BlockBytes - 2), true},
        {"odd length", Push(page.data(), 3, handle, 0), false},
        {"one past the end", Push(page.data(), 4, handle, BlockBytes - 2), false},
        {"longer than the block", Push(page.data(), BlockBytes + 2, handle, 0), false},
        {"offset past the end", Push(page.data(), 2, handle, BlockBytes + 2), false},
        {"offset and length wrap 32 bits", Push(page.data(), 0x20, handle, 0xFFFFFFF0u), false},
        {"unknown handle", Push(page.data(), 2, static_cast<std::uint16_t>(handle + 1), 0), false},
        {"pull past the end", Pull(handle, BlockBytes - 2, 4, page.data()), false},
        {"pull that fits", Pull(handle, 100, 64000, page.data()), true},
    };
    for (const MoveCase& c : cases) EXPECT_EQ(XmsManagerMove(c.request), c.done) << c.name;
}

TEST_F(XmsTest, MovesBetweenBlocks)
{
    SetXmsPoolKb(1024);
    const std::uint16_t a = XmsManagerAlloc(1);
    const std::uint16_t b = XmsManagerAlloc(1);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(XmsManagerMove(Push(bytes, 4, a, 10)));
    // Both handles are set, so both offsets count within blocks. The target range ends at 1020 + 4
    // = 1024, the last byte of a 1 KB block.
    ASSERT_TRUE(XmsManagerMove({4, a, 10, b, 1020}));
    std::uint8_t back[4] = {};
    ASSERT_TRUE(XmsManagerMove(Pull(b, 1020, 4, back)));
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 4), std::vector<std::uint8_t>(bytes, bytes + 4));
}

}  // namespace
