// The rule of adding decimal texts as done on paper, and its fast form from the right.
#include "decimal_text.hpp"

#include "digits/digit_steps.hpp"
#include "digits/eight_digits.hpp"

#include <algorithm>
#include <cstdint>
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

constexpr std::uint64_t high_bits = 0x80 * ones;

// The high bit of each byte that is not '0' to '9' (0x30 to 0x39): zero where all eight are
// digits. No byte carries into or borrows from the next.
std::uint64_t strangers_of(std::uint64_t word)
{
    const std::uint64_t low7 = word & ~high_bits;
    const std::uint64_t above_9 = low7 + (0x7f - 0x39) * ones;    // high bit set where > 0x39
    const std::uint64_t from_0 = (low7 | high_bits) - zero_chars; // high bit clear where < 0x30
    return (word | above_9 | ~from_0) & high_bits;
}

bool all_digits(std::uint64_t word)
{
    return strangers_of(word) == 0;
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

void add_decimal_texts(char *a, char *b, char *sum)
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

// The sum from the right (below) from digit k on without vector registers: eight digits at a
// step where eight characters of each operand are digits and the carry is a digit's, one step
// of the rule elsewhere, until digit `until` or the end.
void add_words_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb,
                              char *sum, std::size_t until, std::size_t &k_io, int &carry_io)
{
    const std::size_t n = std::max(la, lb);
    const std::size_t common = std::min(la, lb);
    const char *longer = la > lb ? a : b;
    // Copies, as the sum's bytes might otherwise be taken to alias them.
    std::size_t k = k_io;
    int carry = carry_io;
    while (k < std::min(until, n)) {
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
            const std::uint64_t word = load_units_low(longer + n - k - 8);
            if (!all_digits(word)) {
                break;
            }
            store_units_low(sum + n - k - 7, add_eight(word, zero_chars, carry));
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
    k_io = k;
    carry_io = carry;
}

} // namespace

void add_decimal_texts_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb,
                                      char *sum)
{
    add_decimal_texts_from_the_right(a, la, b, lb, sum, width_for(la + lb));
}

// Digit k from the right of either operand is its character length - 1 - k, and the sum's
// goes to sum[n - k], leaving sum[0] for a final carry, so nothing needs reversing. A vector
// register or eight digits at a step make a long sum many times as fast as the rule; where
// every step's bytes hold one that is no digit, each step is tried and given up, and the sum
// is somewhat slower than the rule's (bench/decimal_text_benchmark).
void add_decimal_texts_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb,
                                      char *sum, vector_width w)
{
    const std::size_t n = std::max(la, lb);
    const std::size_t common = std::min(la, lb);

    // Words and the rule go on past a vector step that held a stranger before the next is
    // tried, so that operands thick with strangers do not pay for a try at every position;
    // with no vector width they go to the end.
    const std::size_t reach = w == vector_width::words ? n : lanes(w);
    std::size_t k = 0;
    int carry = 0;
    while (k < n) {
        // A vector register of both operands at a step, then of the longer one, while there
        // are and the carry is a digit's.
        if (carry == 0 || carry == 1) {
            if (k < common) {
                k += add_digit_steps(w, a + la - common, b + lb - common, common - k, carry,
                                     sum + n + 1 - common);
            }
            if (k >= common && k < n && (carry == 0 || carry == 1)) {
                k += add_digit_steps(w, la > lb ? a : b, nullptr, n - k, carry, sum + 1);
            }
        }
        add_words_from_the_right(a, la, b, lb, sum, k + reach, k, carry);
    }
    if (carry > 0) {
        sum[0] = digit_char(carry);
        sum[n + 1] = '\0';
    } else {
        std::memmove(sum, sum + 1, n);
        sum[n] = '\0';
    }
}
