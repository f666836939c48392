#include "decimal_text.hpp"

#include <cstddef>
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
    // C++ division truncates toward zero, so x % 10 has the sign of x: a negative x, which
    // only characters other than digits produce, gives a character below '0'.
    while (a[i] != '\0' && b[j] != '\0') {
        const int x = carry + code_of(a[i]) + code_of(b[j]) - 96;
        sum[k++] = digit_char(x % 10);
        carry = x / 10;
        ++i;
        ++j;
    }
    while (a[i] != '\0') {
        const int x = code_of(a[i]) + carry - 48;
        sum[k++] = digit_char(x % 10);
        carry = x / 10;
        ++i;
    }
    while (b[j] != '\0') {
        const int x = code_of(b[j]) + carry - 48;
        sum[k++] = digit_char(x % 10);
        carry = x / 10;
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
