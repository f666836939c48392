#include "digit_array.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t zero_chars = 0x30 * ones; // eight '0'

// Eight digit characters as a word with the rightmost, the least significant, in its low
// byte, so that carries run upward as in any binary addition.
std::uint64_t load_units_low(const char *p)
{
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
        word = __builtin_bswap64(word);
    }
    return word;
}

void store_units_low(char *p, std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little) {
        word = __builtin_bswap64(word);
    }
    std::memcpy(p, &word, sizeof word);
}

// Adds eight digits of each operand and a carry of 0 or 1. Adding 0xf6 (256 - 10) to each
// byte turns every decimal carry into a binary carry into the next byte; a byte that carried
// holds its digit, one that did not holds the digit plus 0xf6, recognisable by its high bit.
// The carry out of the top byte is the word's overflow. Eight digits at a step make a long
// sum about four times as fast as one at a time.
std::uint64_t add_eight(std::uint64_t a, std::uint64_t b, int &carry)
{
    const std::uint64_t s = (a - zero_chars) + (b - zero_chars); // each byte 0 to 18
    const std::uint64_t t = s + 0xf6 * ones + static_cast<std::uint64_t>(carry);
    carry = t < s ? 1 : 0;
    const std::uint64_t not_carried = (t >> 7) & ones;
    return t - not_carried * 0xf6 + zero_chars;
}

// The digit arrays of the rule: 100 elements, so an operand of up to 99 digits and the
// final carry.
constexpr std::size_t elements = 100;

// Stores count digit characters into digits, the last character's value into element 0.
void store_digits(const char *text, std::size_t count, std::int32_t *digits)
{
    for (std::size_t k = 0; k < count; ++k) {
        digits[k] = text[count - 1 - k] - '0';
    }
}

// The digits of a + b from the top down. Position p of the sum, 0 the most significant of
// its n = max(la, lb) digits, adds the operands' digits at p, an operand counting as 0
// before its first digit. The characters' values are only added, never used to index or to
// count, so bytes that change under a mapping can give a wrong sum but never an unsafe run.
class streamed_sum
{
  public:
    streamed_sum(const char *a, std::size_t la, const char *b, std::size_t lb)
        : a_(a), b_(b), n_(std::max(la, lb)), before_a_(n_ - la), before_b_(n_ - lb)
    {
    }

    [[nodiscard]] std::size_t digits() const { return n_; }

    // The carry that the positions from p on pass to the one before p: that of the first
    // position from p on whose digits do not add up to 9 (a 9 passes a carry through).
    // Asked for p that never go down, each position is looked at once at most.
    int carry_into(std::size_t p)
    {
        if (!searched_ || p > found_) {
            found_ = p;
            while (found_ < n_ && pair(found_) == 9) {
                ++found_;
            }
            found_carry_ = found_ < n_ && pair(found_) > 9 ? 1 : 0;
            searched_ = true;
        }
        return found_carry_;
    }

    // Writes the sum's digits at positions [p0, p1) into out, given the carry into p1 - 1.
    void add(std::size_t p0, std::size_t p1, int carry, char *out) const
    {
        std::size_t p = p1;
        // Where both operands have digits, eight of each at a step.
        const std::size_t both = std::max({before_a_, before_b_, p0});
        while (p >= both + 8) {
            p -= 8;
            store_units_low(out + (p - p0), add_eight(load_units_low(a_ + (p - before_a_)),
                                                      load_units_low(b_ + (p - before_b_)), carry));
        }
        // Where only the longer one has (one at a time as well where either begins).
        const char *longer = before_a_ < before_b_ ? a_ + (p - before_a_) : b_ + (p - before_b_);
        const std::size_t before_shorter = std::max(before_a_, before_b_);
        const std::size_t before_longer = std::min(before_a_, before_b_);
        while (p >= p0 + 8 && p <= before_shorter && p >= before_longer + 8) {
            p -= 8;
            longer -= 8;
            store_units_low(out + (p - p0), add_eight(load_units_low(longer), zero_chars, carry));
        }
        for (; p > p0; --p) {
            const int s = pair(p - 1) + carry;
            carry = s >= 10 ? 1 : 0;
            out[p - 1 - p0] = static_cast<char>('0' + s - 10 * carry);
        }
    }

  private:
    [[nodiscard]] int pair(std::size_t p) const
    {
        const int da = p < before_a_ ? 0 : a_[p - before_a_] - '0';
        const int db = p < before_b_ ? 0 : b_[p - before_b_] - '0';
        return da + db;
    }

    const char *a_;
    const char *b_;
    std::size_t n_;
    std::size_t before_a_;
    std::size_t before_b_;
    bool searched_ = false;
    std::size_t found_ = 0;
    int found_carry_ = 0;
};

} // namespace

bool add_digit_arrays(const std::int32_t *a, std::int32_t *b, std::size_t la, std::size_t lb,
                      std::FILE *out)
{
    const std::size_t n = la > lb ? la : lb;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t s = a[i] + b[i];
        b[i] = s % 10;
        b[i + 1] += s / 10;
    }
    // The digits as characters, written at once: the same bytes as one write per digit.
    char digits[elements + 1];
    std::size_t count = 0;
    if (b[n] != 0) {
        digits[count++] = static_cast<char>('0' + b[n]);
    }
    for (std::size_t i = n; i > 0; --i) {
        digits[count++] = static_cast<char>('0' + b[i - 1]);
    }
    return std::fwrite(digits, 1, count, out) == count;
}

bool write_digit_sum_plain(const char *a, std::size_t la, const char *b, std::size_t lb,
                           std::FILE *out)
{
    std::int32_t a_digits[elements] = {};
    std::int32_t b_digits[elements] = {};
    store_digits(a, la, a_digits);
    store_digits(b, lb, b_digits);
    return add_digit_arrays(a_digits, b_digits, la, lb, out);
}

bool write_digit_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                              std::FILE *out)
{
    // Static, not on the stack, which may be small.
    constexpr std::size_t block_size = std::size_t{1} << 16;
    static char block[block_size];

    streamed_sum sum(a, la, b, lb);
    const std::size_t n = sum.digits();
    if (sum.carry_into(0) != 0 && std::fputc('1', out) == EOF) {
        return false;
    }
    for (std::size_t p0 = 0; p0 < n; p0 += block_size) {
        const std::size_t p1 = std::min(n, p0 + block_size);
        sum.add(p0, p1, sum.carry_into(p1), block);
        if (std::fwrite(block, 1, p1 - p0, out) != p1 - p0) {
            return false;
        }
    }
    return true;
}

bool write_digit_sum(const char *a, std::size_t la, const char *b, std::size_t lb, std::FILE *out)
{
    // Operands of up to 99 digits, which the program was first made for, take the rule as
    // given; longer ones are streamed.
    if (la < elements && lb < elements) {
        return write_digit_sum_plain(a, la, b, lb, out);
    }
    return write_digit_sum_streamed(a, la, b, lb, out);
}
