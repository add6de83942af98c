// FNV-1a (64 bits) over bytes, the --stats checksum's hash: one serial
// multiply a byte in its plain form, or the same value from a form that
// splits the chain where the processor has AVX-512 (chosen at run time,
// the plain form kept; AllowAvx512Vbmi(false) selects it).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint64_t Fnv1aStart = 14695981039346656037ull;
inline constexpr std::uint64_t Fnv1aPrime = 1099511628211ull;

// The hash carried on over count bytes.
std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t count, std::uint64_t hash);
// The plain form, byte by byte.
std::uint64_t Fnv1aPlain(const std::uint8_t* bytes, std::size_t count, std::uint64_t hash);

// A frame's part of the checksum: its 320 x 200 indices, then its 768
// palette components as shown (the low 6 bits).
std::uint64_t Fnv1aFrame(const std::uint8_t* screen, const std::uint8_t* palette, std::uint64_t hash);
