// The engine's heap: zeroed arrays whose size is taken from, and given back
// to, the free memory that the engine's checks compare against.
#pragma once

#include <cstddef>
#include <cstdint>

// The heap hands out blocks in steps of this many bytes, as the DOS heap did;
// the free memory goes down by the rounded size.
constexpr std::size_t HeapGranule = 8;

// Zeroed bytes; a heap that cannot grant them ends the program with the
// runtime's heap-overflow error.
void* TakeHeap(std::size_t bytes);
void GiveHeap(void* block, std::size_t bytes);

template <typename T>
T* TakeArray(std::size_t count)
{
    return static_cast<T*>(TakeHeap(count * sizeof(T)));
}

template <typename T>
void GiveArray(T*& array, std::size_t count)
{
    GiveHeap(array, count * sizeof(T));
    array = nullptr;
}

// The five lines of a failed memory check, then Halt(1).
[[noreturn]] void MemoryShortage(std::int32_t freeMemory, std::int32_t demand);
