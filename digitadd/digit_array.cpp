#include "digit_array.hpp"

#include <algorithm>

namespace
{

// Writes the digits b[count - 1] down to b[0]. Formatting one character per call costs more
// than the addition; converting into a block and writing it whole gives the same bytes.
bool write_digits(const std::int32_t *b, std::size_t count, std::FILE *out)
{
    char block[65536];
    std::size_t left = count;
    while (left > 0) {
        const std::size_t size = std::min(left, sizeof block);
        for (std::size_t i = 0; i < size; ++i) {
            block[i] = static_cast<char>('0' + b[left - 1 - i]);
        }
        if (std::fwrite(block, 1, size, out) != size) {
            return false;
        }
        left -= size;
    }
    return true;
}

} // namespace

void add_digit_arrays_plain(const std::int32_t *a, std::int32_t *b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t s = a[i] + b[i];
        b[i] = s % 10;
        b[i + 1] += s / 10;
    }
}

void add_digit_arrays_fast(const std::int32_t *a, std::int32_t *b, std::size_t n)
{
    std::int32_t carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t s = a[i] + b[i] + carry;
        if (s >= 0 && s <= 19) { // two digits and a carry: no division needed
            carry = s >= 10 ? 1 : 0;
            b[i] = s - 10 * carry;
        } else {
            b[i] = s % 10;
            carry = s / 10;
        }
    }
    b[n] += carry;
}

bool add_digit_arrays(const std::int32_t *a, std::int32_t *b, std::size_t la, std::size_t lb,
                      std::FILE *out)
{
    const std::size_t n = la > lb ? la : lb;
    // Up to 99 digits, which the program was first made for, the rule as given; beyond, the
    // same sums with the carry kept in a register.
    if (n <= 99) {
        add_digit_arrays_plain(a, b, n);
    } else {
        add_digit_arrays_fast(a, b, n);
    }
    return write_digits(b, b[n] != 0 ? n + 1 : n, out);
}
