// The engine's arrays on the program's heap, and its memory checks' report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/heap_memory.h"

// Zeroed; the heap's own errors (203, 204) end the program.
template <typename T>
T* TakeArray(std::size_t count)
{
    return static_cast<T*>(TakeHeapMemory(count * sizeof(T)));
}

template <typename T>
void GiveArray(T*& array, std::size_t count)
{
    GiveHeapMemory(array, count * sizeof(T));
    array = nullptr;
}

// The five lines of a failed memory check, then Halt(1).
[[noreturn]] void MemoryShortage(std::int32_t freeMemory, std::int32_t demand);
