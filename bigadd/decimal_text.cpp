#include "decimal_text.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// The code of a character as a signed 8-bit value, whatever the signedness of plain char.
int code_of(char c)
{
    return static_cast<signed char>(c);
}

// The character whose code is 48 ('0') plus value; value is small, so this never wraps.
char digit_char(int value)
{
    return static_cast<char>(48 + value);
}

// One step of the rule: x is the carry plus the values at one position; C++ division
// truncates toward zero, so x % 10 has the sign of x, and a negative x, which only
// characters other than digits produce, gives a character below '0'.
char digit_of(int x)
{
    return digit_char(x % 10);
}
int carry_of(int x)
{
    return x / 10;
}

} // namespace

void reverse_text(char *text)
{
    std::ptrdiff_t i = 0;
    std::ptrdiff_t j = static_cast<std::ptrdiff_t>(std::strlen(text)) - 1;
    while (i < j) {
        const char c = text[i];
        text[i] = text[j];
        text[j] = c;
        ++i;
        --j;
    }
}

void add_decimal_texts_plain(char *a, char *b, char *sum)
{
    reverse_text(a);
    reverse_text(b);

    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t k = 0;
    int carry = 0;
    while (a[i] != '\0' && b[j] != '\0') {
        const int x = carry + code_of(a[i]) + code_of(b[j]) - 96;
        sum[k++] = digit_of(x);
        carry = carry_of(x);
        ++i;
        ++j;
    }
    while (a[i] != '\0') {
        const int x = code_of(a[i]) + carry - 48;
        sum[k++] = digit_of(x);
        carry = carry_of(x);
        ++i;
    }
    while (b[j] != '\0') {
        const int x = code_of(b[j]) + carry - 48;
        sum[k++] = digit_of(x);
        carry = carry_of(x);
        ++j;
    }
    if (carry > 0) {
        sum[k++] = digit_char(carry);
    }
    sum[k] = '\0';

    reverse_text(a);
    reverse_text(b);
    reverse_text(sum);
}

namespace
{

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t high_bits = 0x80 * ones;
constexpr std::uint64_t zero_chars = 0x30 * ones; // eight '0'

// Eight characters as a word with the rightmost, the least significant, in its low byte,
// so that carries run upward as in any binary addition.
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

// Whether all eight bytes are '0' to '9' (0x30 to 0x39).
bool all_digits(std::uint64_t word)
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
std::uint64_t add_eight(std::uint64_t a, std::uint64_t b, int &carry)
{
    const std::uint64_t s = (a - zero_chars) + (b - zero_chars); // each byte 0 to 18
    const std::uint64_t t = s + 0xf6 * ones + static_cast<std::uint64_t>(carry);
    carry = t < s ? 1 : 0;
    const std::uint64_t not_carried = (t >> 7) & ones;
    return t - not_carried * 0xf6 + zero_chars;
}

// The rule from the right-hand ends: digit k from the right of either operand is its
// character length - 1 - k, and the sum's goes to sum[n - k], leaving sum[0] for a final
// carry, so nothing needs reversing.
void add_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb, char *sum)
{
    const std::size_t n = std::max(la, lb);
    const std::size_t common = std::min(la, lb);

    std::size_t k = 0;
    int carry = 0;
    while (k < n) {
        // Eight digits of both operands at a step, while there are and the carry is a digit's.
        while (k + 8 <= common && (carry == 0 || carry == 1)) {
            const std::uint64_t wa = load_units_low(a + la - k - 8);
            const std::uint64_t wb = load_units_low(b + lb - k - 8);
            if (!all_digits(wa) || !all_digits(wb)) {
                break;
            }
            store_units_low(sum + n - k - 7, add_eight(wa, wb, carry));
            k += 8;
        }
        // The same for the rest of the longer operand, the other counting as '0'.
        while (k >= common && k + 8 <= n && (carry == 0 || carry == 1)) {
            const std::uint64_t w = load_units_low(la > lb ? a + la - k - 8 : b + lb - k - 8);
            if (!all_digits(w)) {
                break;
            }
            store_units_low(sum + n - k - 7, add_eight(w, zero_chars, carry));
            k += 8;
        }
        if (k == n) {
            break;
        }
        // One step of the rule; beyond its length an operand counts as '0', which makes
        // x = carry + a - 48, as the rule has it for the rest of the longer operand.
        const int ca = k < la ? code_of(a[la - 1 - k]) : '0';
        const int cb = k < lb ? code_of(b[lb - 1 - k]) : '0';
        const int x = carry + ca + cb - 96;
        sum[n - k] = digit_of(x);
        carry = carry_of(x);
        ++k;
    }
    if (carry > 0) {
        sum[0] = digit_char(carry);
        sum[n + 1] = '\0';
    } else {
        std::memmove(sum, sum + 1, n);
        sum[n] = '\0';
    }
}

} // namespace

void add_decimal_texts_fast(char *a, char *b, char *sum)
{
    add_from_the_right(a, std::strlen(a), b, std::strlen(b), sum);
}

void add_decimal_texts(char *a, char *b, char *sum)
{
    // Operands of up to 500 characters, which the program was first made for, take the
    // plain rule, whose reversals cost nothing at that size; longer ones the fast path,
    // which reads each character once and adds eight digits at a step.
    const std::size_t la = std::strlen(a);
    const std::size_t lb = std::strlen(b);
    if (la <= 500 && lb <= 500) {
        add_decimal_texts_plain(a, b, sum);
    } else {
        add_from_the_right(a, la, b, lb, sum);
    }
}

namespace
{

// The digits of a + b from the top down. Position p of the sum, 0 the most significant of
// its n = max(la, lb) digits, adds the operands' digits at p, an operand counting as '0'
// before its first digit. Only the characters' values are added, never used to index or to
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
        add_one_by_one(p0, p, carry, out);
    }

  private:
    [[nodiscard]] int digit_of_a(std::size_t p) const
    {
        return p < before_a_ ? 0 : a_[p - before_a_] - '0';
    }
    [[nodiscard]] int digit_of_b(std::size_t p) const
    {
        return p < before_b_ ? 0 : b_[p - before_b_] - '0';
    }
    [[nodiscard]] int pair(std::size_t p) const { return digit_of_a(p) + digit_of_b(p); }

    // Positions [p0, p1) into out[0, p1 - p0), from the right.
    void add_one_by_one(std::size_t p0, std::size_t p1, int &carry, char *out) const
    {
        for (std::size_t p = p1; p > p0; --p) {
            const int x = pair(p - 1) + carry;
            carry = x >= 10 ? 1 : 0;
            out[p - 1 - p0] = digit_char(x - 10 * carry);
        }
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

// Sums of operands this long or shorter, which the program was first made for, are made by
// add_decimal_texts as they always were; longer ones of digits only are streamed.
constexpr std::size_t plain_length = 500;

// A copy of an operand as a zero-terminated text, for add_decimal_texts to work on.
char *copy_text(const operand &o)
{
    char *text = static_cast<char *>(std::malloc(o.length + 1));
    if (text != nullptr) {
        if (o.length > 0) {
            std::memcpy(text, o.text, o.length);
        }
        text[o.length] = '\0';
    }
    return text;
}

} // namespace

bool write_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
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

decimal_sum::~decimal_sum()
{
    std::free(text);
}

bool make_sum(const operand &a, const operand &b, decimal_sum &sum)
{
    sum.a = a;
    sum.b = b;
    if (a.all_digits && b.all_digits && std::max(a.length, b.length) > plain_length) {
        return true;
    }
    char *a_text = copy_text(a);
    char *b_text = copy_text(b);
    sum.text = static_cast<char *>(std::calloc(std::max(a.length, b.length) + 2, 1));
    const bool fits = a_text != nullptr && b_text != nullptr && sum.text != nullptr;
    if (fits) {
        add_decimal_texts(a_text, b_text, sum.text);
    }
    std::free(a_text);
    std::free(b_text);
    return fits;
}

bool write_sum(const decimal_sum &sum, std::FILE *out)
{
    if (sum.text == nullptr) {
        return write_sum_streamed(sum.a.text, sum.a.length, sum.b.text, sum.b.length, out);
    }
    const std::size_t length = std::strlen(sum.text);
    return std::fwrite(sum.text, 1, length, out) == length;
}
