// The check value of a run of bytes: what a second pass over mapped bytes compares with the
// first's, to see whether they read the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// The sum of the bytes and the sum of each byte times its position, both modulo 2^64. Any one
// byte changed moves the first (by less than 256); two different bytes swapped move the
// second, by their difference times their distance, which no run that fits in memory makes a
// multiple of 2^64. A value is made of parts: that of bytes [0, n) and that of [n, m) at n
// give that of [0, m), so every width and every block edge fold the same bytes alike.
struct check_value {
    std::uint64_t sum = 0;
    std::uint64_t weighted = 0;

    bool operator==(const check_value &) const = default;

    // Adds part, the value of bytes whose first lies at position at.
    void add(const check_value &part, std::size_t at)
    {
        weighted += std::uint64_t{at} * part.sum + part.weighted;
        sum += part.sum;
    }

    // Adds the byte c at position at.
    void add_byte(char c, std::size_t at)
    {
        const std::uint64_t value = static_cast<unsigned char>(c);
        sum += value;
        weighted += std::uint64_t{at} * value;
    }
};

// Adds to check the count bytes at p, the first at position at, a byte at a time: the plain
// rule that every kernel's fold must equal, and the fold where only a few bytes are read.
inline void fold_bytes(check_value &check, const char *p, std::size_t count, std::size_t at)
{
    for (std::size_t i = 0; i < count; ++i) {
        check.add_byte(p[i], at + i);
    }
}
