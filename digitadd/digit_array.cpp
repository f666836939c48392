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

bool is_decimal(const std::string &token)
{
    return std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void store_digits(const std::string &token, std::int32_t *digits)
{
    const std::size_t length = token.size();
    for (std::size_t k = 0; k < length; ++k) {
        digits[k] = token[length - 1 - k] - '0';
    }
}

bool add_digit_arrays(const std::int32_t *a, std::int32_t *b, std::size_t la, std::size_t lb,
                      std::FILE *out)
{
    const std::size_t n = la > lb ? la : lb;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t s = a[i] + b[i];
        b[i] = s % 10;
        b[i + 1] += s / 10;
    }
    return write_digits(b, b[n] != 0 ? n + 1 : n, out);
}
