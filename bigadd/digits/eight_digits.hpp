// Decimal digit characters eight to a 64-bit word, sixteen to a vector: tested and added at once.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t zero_chars = 0x30 * ones; // eight '0'

// Eight characters as a word with the rightmost, the least significant, in its low byte,
// so that carries run upward as in any binary addition.
inline std::uint64_t load_units_low(const char *p)
{
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        word = __builtin_bswap64(word);
    }
    return word;
}

inline void store_units_low(char *p, std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little) {
        word = __builtin_bswap64(word);
    }
    std::memcpy(p, &word, sizeof word);
}

using sixteen_bytes = unsigned char __attribute__((vector_size(16)));

// Adds to strangers a set byte for each byte of v that is not a digit. (Vectors go by
// reference: returned by value, they have no fixed calling convention on every target.)
inline void add_strangers(sixteen_bytes &strangers, const sixteen_bytes &v)
{
    strangers |= reinterpret_cast<sixteen_bytes>(static_cast<sixteen_bytes>(v - '0') > 9);
}

// Adds to strangers a set byte for each byte of a or of b that is not a digit: two words
// tested at once in a vector register, as adding needs it for every eight digits.
inline void gather_strangers(sixteen_bytes &strangers, std::uint64_t a, std::uint64_t b)
{
    using two_words = std::uint64_t __attribute__((vector_size(16)));
    add_strangers(strangers, reinterpret_cast<sixteen_bytes>(two_words{a, b}));
}

inline bool any_set(const sixteen_bytes &v)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Adds eight digits of each operand and a carry of 0 or 1, as eight steps of the rule do.
// Adding 0xf6 (256 - 10) to each byte turns every decimal carry into a binary carry into
// the next byte; a byte that carried holds its digit, one that did not holds the digit plus
// 0xf6, recognisable by its high bit. The carry out of the top byte is the word's overflow.
inline std::uint64_t add_eight(std::uint64_t a, std::uint64_t b, int &carry)
{
    const std::uint64_t s = (a - zero_chars) + (b - zero_chars); // each byte 0 to 18
    const std::uint64_t t = s + 0xf6 * ones + static_cast<std::uint64_t>(carry);
    carry = t < s ? 1 : 0;
    const std::uint64_t not_carried = (t >> 7) & ones;
    return t - not_carried * 0xf6 + zero_chars;
}
