// Decimal digit characters one at a time, eight to a 64-bit word, sixteen to a vector: tested
// and added, and the kernels of the width of words made of them.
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

inline bool any_set(const sixteen_bytes &v)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Adds to strangers a set byte for each of the count bytes at p, a multiple of eight, that is
// not a digit: sixteen at a time.
inline void gather_strangers(sixteen_bytes &strangers, const char *p, std::size_t count)
{
    std::size_t i = 0;
    for (; count - i >= sizeof(sixteen_bytes); i += sizeof(sixteen_bytes)) {
        sixteen_bytes v;
        std::memcpy(&v, p + i, sizeof v);
        add_strangers(strangers, v);
    }
    if (i < count) {
        using two_words = std::uint64_t __attribute__((vector_size(16)));
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, sizeof word);
        add_strangers(strangers, reinterpret_cast<sixteen_bytes>(two_words{word, zero_chars}));
    }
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

// The bytes the token scan takes at a step, as its callers step too.
constexpr std::size_t digit_scan_block = 64;

// The token scan at the width of words (digit_kernels.hpp): a block at a step.
inline std::size_t digit_blocks_by_sixteen(const char *bytes, std::size_t count)
{
    std::size_t done = 0;
    while (count - done >= digit_scan_block) {
        sixteen_bytes strangers = {};
        gather_strangers(strangers, bytes + done, digit_scan_block);
        if (any_set(strangers)) {
            break;
        }
        done += digit_scan_block;
    }
    return done;
}

// The adding steps at the width of words (digit_kernels.hpp), eight digits to a word; also
// the wider widths' steps over what is left below their last whole register. Where a block of
// the scan's is left, its words are tested at once and then added without a branch; from the
// first block that holds a stranger on, a word at a time, up to the one that holds it.
template <bool with_b>
std::size_t add_eight_digit_steps(const char *a, const char *b, std::size_t count, int &carry,
                                  char *out)
{
    std::size_t left = count;
    bool whole_blocks = true;
    while (left >= 8) {
        const std::size_t step = whole_blocks && left >= digit_scan_block ? digit_scan_block : 8;
        const std::size_t at = left - step;
        sixteen_bytes strangers = {};
        gather_strangers(strangers, a + at, step);
        if (with_b) {
            gather_strangers(strangers, b + at, step);
        }
        if (any_set(strangers)) {
            if (step == 8) {
                break;
            }
            whole_blocks = false;
            continue;
        }
        for (std::size_t i = step; i > 0; i -= 8) {
            const std::uint64_t wa = load_units_low(a + at + i - 8);
            const std::uint64_t wb = with_b ? load_units_low(b + at + i - 8) : zero_chars;
            store_units_low(out + at + i - 8, add_eight(wa, wb, carry));
        }
        left = at;
    }
    return count - left;
}
