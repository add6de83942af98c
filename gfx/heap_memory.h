// The program's heap as the graphics code sees it: blocks are granted from
// the same free-memory figure that the engine's checks read, and a release
// of a block the heap never granted is the runtime's invalid-pointer error.
#pragma once

#include <cstddef>

// Zeroed bytes; a heap that cannot grant them ends the program with the
// runtime's heap-overflow error (203).
void* TakeHeapMemory(std::size_t bytes);
// Gives a block back; a block that is not live (never taken, or given back
// already) ends the program with the runtime's bad-release error (204).
void GiveHeapMemory(void* block, std::size_t bytes);
