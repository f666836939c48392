// Decimal digit characters one at a time, eight to a 64-bit word, sixteen to a vector: tested
// and added.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t zero_chars = 0x30 * ones; // eight '0'

// The bytes the token scan takes at a step, as its callers step too.
constexpr std::size_t digit_scan_block = 64;

// Sixteen bytes in the compiler's vector type, which needs no target on any processor.
using sixteen_bytes = unsigned char __attribute__((vector_size(16)));

// Whether any byte of v is not zero. (Vectors go by reference: returned or passed by value,
// they have no fixed calling convention on every target.)
inline bool any_set(const sixteen_bytes &v)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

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

// Whether each byte of the word is '0' to '9': its high half 3, and its low half at most 9,
// which adding 6 leaves within the high half. (A byte that fails the first test fails the
// whole, so what the second does to its neighbours does not matter.)
inline bool eight_digits(std::uint64_t word)
{
    const std::uint64_t high = 0xf0 * ones;
    return (word & high) == zero_chars && ((word + 6 * ones) & high) == zero_chars;
}

// The digits of eight pairs s, each byte a digit of a plus one of b (0 to 18), units low, with
// carry (0 or 1) into the low byte; carry becomes the carry out of the top byte. Adding 0xf6
// (256 - 10) to each byte turns every decimal carry into a binary carry into the next byte; a
// byte that carried holds its digit, one that did not holds the digit plus 0xf6,
// recognisable by its high bit. The carry out of the top byte is the word's overflow.
inline std::uint64_t digits_of_eight_pairs(std::uint64_t s, std::uint64_t &carry)
{
    const std::uint64_t t = s + 0xf6 * ones + carry;
    carry = t < s ? 1 : 0;
    const std::uint64_t not_carried = (t >> 7) & ones;
    return t - not_carried * 0xf6 + zero_chars;
}

// The digits of count pairs at pairs (count a multiple of eight) to out, eight to a word from
// the right-hand end, as digits_of_eight_pairs makes them: carry goes into the rightmost and
// becomes the carry out of the leftmost.
inline void digits_of_pairs_in_words(const char *pairs, std::size_t count, std::uint64_t &carry,
                                     char *out)
{
    for (std::size_t i = count; i > 0; i -= 8) {
        store_units_low(out + i - 8, digits_of_eight_pairs(load_units_low(pairs + i - 8), carry));
    }
}

// Adds eight digits at a step from the right-hand end of count, as add_digit_steps
// (digit_kernels.hpp) does: every width's kernels take what is left below their last whole
// register with this.
template <bool with_b>
std::size_t add_eight_digit_steps(const char *a, const char *b, std::size_t count, int &carry,
                                  char *out)
{
    auto c = static_cast<std::uint64_t>(carry);
    std::size_t left = count;
    while (left >= 8) {
        const std::size_t at = left - 8;
        const std::uint64_t wa = load_units_low(a + at);
        const std::uint64_t wb = with_b ? load_units_low(b + at) : zero_chars;
        if (!eight_digits(wa) || !eight_digits(wb)) {
            break;
        }
        store_units_low(out + at, digits_of_eight_pairs((wa - zero_chars) + (wb - zero_chars), c));
        left = at;
    }
    carry = static_cast<int>(c);
    return count - left;
}
