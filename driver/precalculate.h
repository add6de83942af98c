// The precalculation pass: the machine-detection line, the progress bar,
// SinInt and CosInt, and Table1 ... Table12 pushed into their blocks.
#pragma once

#include "parts/run_data.h"

void Precalculate();
