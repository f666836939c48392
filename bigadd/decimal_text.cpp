// The rule of adding decimal texts as done on paper, and the same from the right-hand ends.
#include "decimal_text.hpp"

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

void add_decimal_texts_from_the_right(operand_reader &a, std::size_t la, operand_reader &b,
                                      std::size_t lb, char *sum)
{
    // Digit k from the right of either operand is its character length - 1 - k, and the
    // sum's goes to sum[n - k], leaving sum[0] for a final carry, so nothing needs reversing.
    // Beyond its length an operand counts as '0', which makes x = carry + a - 48, as the rule
    // has it for the rest of the longer operand.
    const std::size_t n = std::max(la, lb);
    int carry = 0;
    for (std::size_t k0 = 0; k0 < n; k0 += fingerprint_block) {
        const std::size_t k1 = std::min(n, k0 + fingerprint_block);
        // The block's characters of each operand: those from its end - k1 to its end - k0.
        const std::size_t from_a = la - std::min(la, k1);
        const std::size_t from_b = lb - std::min(lb, k1);
        const char *pa = k0 < la ? a.read(from_a, la - k0 - from_a) : nullptr;
        const char *pb = k0 < lb ? b.read(from_b, lb - k0 - from_b) : nullptr;
        for (std::size_t k = k0; k < k1; ++k) {
            const int ca = k < la ? code_of(pa[la - 1 - k - from_a]) : '0';
            const int cb = k < lb ? code_of(pb[lb - 1 - k - from_b]) : '0';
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

void for_tests::add_decimal_texts_from_the_right(const char *a, std::size_t la, const char *b,
                                                 std::size_t lb, char *sum)
{
    operand_reader ra({a, la}, nullptr);
    operand_reader rb({b, lb}, nullptr);
    ::add_decimal_texts_from_the_right(ra, la, rb, lb, sum);
}
