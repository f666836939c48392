// The rule of adding decimal texts as done on paper, and its fast form from the right.
#include "decimal_text.hpp"

#include "digits/digit_kernels.hpp"

#include <algorithm>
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

// Digit k from the right of either operand is its character length - 1 - k, and the sum's
// goes to sum[n - k], leaving sum[0] for a final carry, so nothing needs reversing. The
// kernels' steps, eight digits or a vector register at a time, make a long sum many times as
// fast as the rule. Where they stop, before eight characters that hold one that is no digit
// or where the carry is no digit's, the rule takes the next eight positions before they are
// tried again, so that operands thick with strangers pay for a try every eight positions,
// not at each; where every eight hold one, the sum is somewhat slower than the rule's
// (bench/decimal_text_benchmark).
void add_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb, char *sum,
                        check_value &check_a, check_value &check_b, const digit_kernels &kernels)
{
    const std::size_t n = std::max(la, lb);
    const std::size_t common = std::min(la, lb);
    const char *longer = la > lb ? a : b;
    std::size_t k = 0;
    int carry = 0;
    while (k < n) {
        // Both operands' digits, then the rest of the longer one, the other counting as '0'.
        const std::size_t part_end = k < common ? common : n;
        if (carry == 0 || carry == 1) {
            check_value part_a;
            check_value part_b;
            if (k < common) {
                k += kernels.add_digit_steps(a + la - common, b + lb - common, common - k, carry,
                                             sum + n + 1 - common, part_a, part_b);
                check_a.add(part_a, la - common);
                check_b.add(part_b, lb - common);
            } else {
                k +=
                    kernels.add_digit_steps(longer, nullptr, n - k, carry, sum + 1, part_a, part_b);
                (la > lb ? check_a : check_b).add(part_a, 0);
            }
        }
        // Steps of the rule; beyond its length an operand counts as '0', which makes
        // x = carry + a - 48, as the rule has it for the rest of the longer operand.
        for (const std::size_t stop = std::min(k + 8, part_end); k < stop; ++k) {
            int ca = '0';
            int cb = '0';
            if (k < la) {
                ca = code_of(a[la - 1 - k]);
                check_a.add_byte(a[la - 1 - k], la - 1 - k);
            }
            if (k < lb) {
                cb = code_of(b[lb - 1 - k]);
                check_b.add_byte(b[lb - 1 - k], lb - 1 - k);
            }
            const int x = carry + ca + cb - 96;
            sum[n - k] = digit_of(x);
            carry = carry_of(x);
        }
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

void add_decimal_texts_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb,
                                      char *sum, check_value &check_a, check_value &check_b)
{
    add_from_the_right(a, la, b, lb, sum, check_a, check_b, kernels_for_count(la + lb));
}

void add_decimal_texts_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb,
                                      char *sum, check_value &check_a, check_value &check_b,
                                      vector_width w)
{
    add_from_the_right(a, la, b, lb, sum, check_a, check_b, kernels_for(w));
}
