/*
 * Holds the storage that the set-up and the effects share, without logic.
 */
#include "parts/run_data.h"

std::uint16_t Table1, Table2, Table3, Table4, Table5, Table6;
std::uint16_t Table7, Table8, Table9, Table10, Table11, Table12;

// Position is not table number: Table1 stands fourth, so TableBlocks[0] points to Table2 and
// TableBlocks[3] to Table1.
std::uint16_t* const TableBlocks[TableBlockCount] = {
    &Table2, &Table3, &Table4, &Table1, &Table5, &Table6, &Table7, &Table8, &Table9, &Table10, &Table11, &Table12,
};

std::int16_t SinInt[2048];
std::int16_t CosInt[2048];

const std::string_view CpuNames[CpuNameCount] = {
    "686 613Mhz", "786 521Mhz", "586 327Mhz", "786 234Mhz", "886 365Mhz", "986 662Mhz",
    "686 479Mhz", "786 198Mhz", "886 3117Mh", "986 2132Mh", "586 114Mhz",
};

Mesh Ball;

std::int8_t WaveTable[256];
