/*
 * Grants zeroed blocks from the C heap while keeping a running count of free memory, which can
 * refuse a request even when the C heap could serve it.
 */
#include "engine/engine_heap.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/halt.h"
#include "platform/system.h"

namespace {

// Rounds up to the granule: 13 bytes cost 16, 16 cost 16 and 0 cost nothing.
std::int32_t HeapCost(std::size_t bytes)
{
    return static_cast<std::int32_t>((bytes + HeapGranule - 1) / HeapGranule * HeapGranule);
}

}  // namespace

void* TakeHeap(std::size_t bytes)
{
    const std::int32_t cost = HeapCost(bytes);
    void* block = cost <= FreeMemory() ? std::calloc(bytes == 0 ? 1 : bytes, 1) : nullptr;
    if (block == nullptr) {
        WriteLine("Runtime error 203");
        Halt(HeapOverflowError);
    }
    SetFreeMemory(FreeMemory() - cost);
    return block;
}

// The caller must pass the size it asked for, or the free count drifts; null changes nothing.
void GiveHeap(void* block, std::size_t bytes)
{
    if (block == nullptr) return;
    std::free(block);
    SetFreeMemory(FreeMemory() + HeapCost(bytes));
}

void MemoryShortage(std::int32_t freeMemory, std::int32_t demand)
{
    WriteLine("Memory error!");
    WriteLine("Not enough memory free!");
    WriteText("Free mem        : ");
    WriteLine(freeMemory);
    WriteText("Demanded memory : ");
    WriteLine(demand);
    WriteText("Memory needed   : ");
    // Signed 32-bit, as the check itself.
    WriteLine(static_cast<std::int32_t>(static_cast<std::uint32_t>(demand) - static_cast<std::uint32_t>(freeMemory)));
    Halt(1);
}
