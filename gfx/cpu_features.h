// What the processor offers the kernels beyond the baseline, found once at
// run time. Every kernel that uses it keeps a path without it that gives
// the same bytes; the tests narrow the choice to run both.
#pragma once

// True when AVX2 may be used: the processor has it and it is allowed.
bool CanUseAvx2();
// For tests: false makes CanUseAvx2 false; true gives it back its finding.
void AllowAvx2(bool allowed);
