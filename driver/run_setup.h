// The run's set-up: random seed, row offsets, the twelve blocks, the pages,
// the engine and the 3D object.
#pragma once

#include <cstdint>

#include "engine/mesh.h"

// The extended-memory block of each precalculated table (0: not allocated).
extern std::uint16_t Table1, Table2, Table3, Table4, Table5, Table6;
extern std::uint16_t Table7, Table8, Table9, Table10, Table11, Table12;
// The blocks in the order in which they are allocated and freed.
constexpr int TableBlockCount = 12;
extern std::uint16_t* const TableBlocks[TableBlockCount];

// The one 3D object, loaded and prepared here.
extern Mesh Ball;

void RunSetup();
