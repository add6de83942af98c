// What the run's set-up and precalculation leave for the effects, and what
// the effects hand on to each other: the blocks that hold the precalculated
// tables, the integer sines, the machine names, the one 3D object and the
// shared wave table.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/mesh.h"

// The extended-memory block of each precalculated table (0: not allocated).
extern std::uint16_t Table1, Table2, Table3, Table4, Table5, Table6;
extern std::uint16_t Table7, Table8, Table9, Table10, Table11, Table12;
// The blocks in the order in which they are allocated and freed.
constexpr int TableBlockCount = 12;
extern std::uint16_t* const TableBlocks[TableBlockCount];

// 128 * sin and 128 * cos of i * pi / 1024, rounded, from SinTable.
extern std::int16_t SinInt[2048];
extern std::int16_t CosInt[2048];

// The joke machine names of the detection line, 10 characters each.
constexpr int CpuNameCount = 11;
extern const std::string_view CpuNames[CpuNameCount];

// The one 3D object, loaded and prepared by the set-up.
extern Mesh Ball;

// The per-frame lookup table that the tunnels rebuild every frame; the
// diamond tunnel starts from what the sector tunnel left in it.
extern std::int8_t WaveTable[256];
