/*
 * Grants zeroed blocks against a shared free-memory figure and records each one in a list of live
 * blocks. A release must match a record in both address and size; it then adds back the same
 * rounded cost, so the figure balances. A failed grant or release prints its code and halts.
 */
#include "gfx/heap_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/console.h"
#include "platform/halt.h"
#include "platform/system.h"

namespace {

// The heap grants blocks in steps of 8 bytes; free memory goes down by the
// rounded size.
constexpr std::size_t HeapGranule = 8;

struct LiveBlock {
    void* block;
    std::size_t bytes;
};

// A handful of blocks at most (pages and a file buffer).
std::vector<LiveBlock>& LiveBlocks()
{
    static std::vector<LiveBlock> blocks;
    return blocks;
}

std::int32_t HeapCost(std::size_t bytes)
{
    // Rounds up to the granule: 1 to 8 bytes cost 8, 65535 cost 65536, and 0 cost nothing.
    return static_cast<std::int32_t>((bytes + HeapGranule - 1) / HeapGranule * HeapGranule);
}

[[noreturn]] void HeapRuntimeError(int code)
{
    WriteText("Runtime error ");
    WriteLine(static_cast<long long>(code));
    Halt(code);
}

}  // namespace

void* TakeHeapMemory(std::size_t bytes)
{
    const std::int32_t cost = HeapCost(bytes);
    // A request for 0 bytes still allocates one, so null can only mean failure here.
    void* block = cost <= FreeMemory() ? std::calloc(bytes == 0 ? 1 : bytes, 1) : nullptr;
    if (block == nullptr) HeapRuntimeError(HeapOverflowError);
    SetFreeMemory(FreeMemory() - cost);
    LiveBlocks().push_back({block, bytes});
    return block;
}

void GiveHeapMemory(void* block, std::size_t bytes)
{
    auto& blocks = LiveBlocks();
    const auto live = std::find_if(blocks.begin(), blocks.end(),
                                   [&](const LiveBlock& b) { return b.block == block && b.bytes == bytes; });
    if (block == nullptr || live == blocks.end()) HeapRuntimeError(BadReleaseError);
    blocks.erase(live);
    std::free(block);
    SetFreeMemory(FreeMemory() + HeapCost(bytes));
}
