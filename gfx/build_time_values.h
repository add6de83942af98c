// Values of extended-precision formulas that land on exact rounding ties
// or on residues of a few 1e-20, where a target whose long double is not
// the x86 80-bit format (WebAssembly's is 128-bit) would come out the
// other way. The build machine evaluates them once (tools/build_time_values)
// and every target reads the same bytes, so that the frames are the same
// everywhere.
#pragma once

#include <cstdint>

// Round(5 cos(pi t / 63)) for t below the span: it is +-2.5 at t mod 126 in
// 21, 42, 84 and 105. The span is more ticks than any effect runs for.
constexpr std::uint32_t FiveCosineSpan = 65536;
extern const std::int8_t FiveCosineRounded[FiveCosineSpan];

// sin(i pi / 1024) rounded to single, i = 0 .. 2048: SinTable's entries.
constexpr int SineStepCount = 2049;
extern const float SineSteps[SineStepCount];

// The breathing tube's factors 1.5 + SineSteps[2 j] / 2, j = 0 .. 1023, as
// the long double holds them: at j = 512 the sine's residue is below its
// precision, and an odd base times exactly 1.5 is a tie.
constexpr int BreathFactorCount = 1024;
extern const long double BreathFactors[BreathFactorCount];

// Round(5 cos(pi t / 63)): from the table within its span, evaluated beyond.
std::int32_t RoundFiveCosine(std::uint32_t t);
