// The triangle set-up's divisions by a row count or span width: the
// count's reciprocal, made once, divides every difference that shares it.
#pragma once

#include <cstdint>

// 2^48 / n rounded up. A quotient of d 2^16 (d up to 2^15) or of d 2^24
// (d up to 255) by n below 2^16 is then a multiply and a shift, and exact:
// the rounding adds less than 2^-16, and a quotient that is not whole lies
// at least 1/n below the next whole number.
constexpr std::uint64_t Reciprocal(std::uint32_t n)
{
    return (std::uint64_t{1} << 48) / n + 1;
}

// The reciprocals of the counts most triangles have, made at compile time.
constexpr int TabledCounts = 512;
struct ReciprocalTable {
    std::uint64_t of[TabledCounts];
    constexpr ReciprocalTable() : of{}
    {
        for (int n = 1; n < TabledCounts; ++n) of[n] = Reciprocal(static_cast<std::uint32_t>(n));
    }
};
inline constexpr ReciprocalTable Reciprocals;

// A count from 1 to 65535, ready to divide by.
struct Divisor {
    std::uint64_t reciprocal;

    explicit Divisor(std::uint16_t n) : reciprocal(n < TabledCounts ? Reciprocals.of[n] : Reciprocal(n)) {}

    // (d << 16) / n, for d up to 2^15.
    std::uint32_t Edge(std::uint32_t d) const
    {
        return static_cast<std::uint32_t>((std::uint64_t{d} * reciprocal) >> 32);
    }
    // (d << 24) / n, for d up to 255.
    std::uint32_t Span(std::uint32_t d) const
    {
        return static_cast<std::uint32_t>((std::uint64_t{d} * reciprocal) >> 24);
    }
};
