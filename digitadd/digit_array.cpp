// The rule as given: digits in arrays of 100 values, each carry pushed into the next.
#include "digit_array.hpp"

#include "digits/eight_digits.hpp"

#include <cerrno>

namespace
{

// Stores count digit characters into digits, the last character's value into element 0.
// Returns whether each of them was a digit.
bool store_digits(const char *text, std::size_t count, std::int32_t *digits)
{
    bool all_digits = true;
    for (std::size_t k = 0; k < count; ++k) {
        const char c = text[count - 1 - k];
        all_digits = all_digits && is_digit(c);
        digits[k] = c - '0';
    }
    return all_digits;
}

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
    char digits[digit_array_elements + 1];
    std::size_t count = 0;
    if (b[n] != 0) {
        digits[count++] = static_cast<char>('0' + b[n]);
    }
    for (std::size_t i = n; i > 0; --i) {
        digits[count++] = static_cast<char>('0' + b[i - 1]);
    }
    return std::fwrite(digits, 1, count, out) == count;
}

outcome write_digit_sum_plain(const char *a, std::size_t la, const char *b, std::size_t lb,
                              std::FILE *out, version_gate *gate)
{
    if (la >= digit_array_elements || lb >= digit_array_elements) {
        return outcome::operand_too_long;
    }
    std::int32_t a_digits[digit_array_elements] = {};
    std::int32_t b_digits[digit_array_elements] = {};
    const bool a_digits_only = store_digits(a, la, a_digits);
    const bool b_digits_only = store_digits(b, lb, b_digits);
    version_gate own_gate; // where the bytes are the program's own: what is found still shuts one
    version_gate *const asked = gate != nullptr ? gate : &own_gate;
    if (!a_digits_only || !b_digits_only) {
        asked->shut();
    }
    // The rule writes its one block itself: the gate is asked right before it.
    if (!asked->one_version()) {
        return outcome::input_changed;
    }
    if (!add_digit_arrays(a_digits, b_digits, la, lb, out)) {
        return {outcome::write_failed, errno}; // its write is the last call it makes
    }
    return outcome::ok;
}

outcome write_digit_sum_plain(const char *a, std::size_t la, const char *b, std::size_t lb,
                              std::FILE *out)
{
    return write_digit_sum_plain(a, la, b, lb, out, nullptr);
}
