// The precalculation pass: the machine-detection line, the progress bar,
// SinInt and CosInt, and Table1 ... Table12 pushed into their blocks.
#pragma once

#include <string_view>

// The joke machine names of the detection line, 10 characters each.
constexpr int CpuNameCount = 11;
extern const std::string_view CpuNames[CpuNameCount];

void Precalculate();
