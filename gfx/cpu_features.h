// What the processor offers the kernels beyond the baseline, found once at
// run time. Every kernel that uses it keeps a path without it that gives
// the same bytes; the tests narrow the choice to run each.
#pragma once

// True when AVX2 may be used: the processor has it and it is allowed.
bool CanUseAvx2();
// For tests: false makes CanUseAvx2 (and CanUseAvx512Vbmi) false; true
// gives it back its finding.
void AllowAvx2(bool allowed);

// True when AVX-512 with its byte instructions and shorter vectors (BW, VL,
// VBMI, and BMI2 beside them) may be used: the processor has them, AVX2 may
// be used and they are allowed.
bool CanUseAvx512Vbmi();
// For tests: false makes CanUseAvx512Vbmi false, leaving AVX2 as it is.
void AllowAvx512Vbmi(bool allowed);
