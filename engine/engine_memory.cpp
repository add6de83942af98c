/*
 * Reports a failed memory check on the console and ends the program; the shortfall is demand minus
 * free memory, so 5000 demanded with 3000 free shows 2000.
 */
#include "engine/engine_memory.h"

#include "platform/console.h"
#include "platform/halt.h"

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
