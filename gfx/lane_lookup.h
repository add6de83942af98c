// A table's bytes at the eight 16-bit offsets held in a vector's lanes.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

// out[k] = table[lane k of offsets] for k < 8, one load each, in order,
// the offsets taken straight from the lanes: faster than AVX2's gathers,
// than a trip of the offsets through memory and than gathering the bytes
// into a word first, on the processors measured.
inline void LookUpEightBytes(std::uint8_t* out, const std::uint8_t* table, __m128i offsets)
{
    out[0] = table[_mm_extract_epi16(offsets, 0)];
    out[1] = table[_mm_extract_epi16(offsets, 1)];
    out[2] = table[_mm_extract_epi16(offsets, 2)];
    out[3] = table[_mm_extract_epi16(offsets, 3)];
    out[4] = table[_mm_extract_epi16(offsets, 4)];
    out[5] = table[_mm_extract_epi16(offsets, 5)];
    out[6] = table[_mm_extract_epi16(offsets, 6)];
    out[7] = table[_mm_extract_epi16(offsets, 7)];
}
#endif
