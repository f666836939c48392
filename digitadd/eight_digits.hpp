// Eight decimal digit characters in one 64-bit word: loaded, tested and added at once.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t high_bits = 0x80 * ones;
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

// Whether all eight bytes are '0' to '9' (0x30 to 0x39).
inline bool all_digits(std::uint64_t word)
{
    const std::uint64_t low7 = word & ~high_bits;
    const std::uint64_t above_9 = low7 + (0x7f - 0x39) * ones;    // high bit set where > 0x39
    const std::uint64_t from_0 = (low7 | high_bits) - zero_chars; // high bit clear where < 0x30
    return ((word | above_9 | ~from_0) & high_bits) == 0;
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
