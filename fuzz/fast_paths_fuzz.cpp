// The fast paths against the plain rules they stand in for, on operands made of the input:
// its first two bytes say where a ends and b begins.
#include "decimal_text.hpp"
#include "digit_array.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void compare_decimal_texts(std::string a, std::string b)
{
    std::replace(a.begin(), a.end(), '\0', '0'); // texts end at their terminator
    std::replace(b.begin(), b.end(), '\0', '0');
    const std::size_t room = std::max(a.size(), b.size()) + 2;
    std::string a_fast = a;
    std::string b_fast = b;
    std::vector<char> plain(room + 1, '#');
    std::vector<char> fast(room + 1, '#');
    add_decimal_texts_plain(a.data(), b.data(), plain.data());
    add_decimal_texts_fast(a_fast.data(), b_fast.data(), fast.data());
    if (plain != fast || a != a_fast || b != b_fast) {
        std::abort();
    }
}

// Digit arrays from the bytes: mostly digits (byte mod 10), now and then a byte's own value,
// which the fast path must also treat as the rule does.
std::vector<std::int32_t> digits_of(const std::string &text, std::size_t elements)
{
    std::vector<std::int32_t> digits(elements, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        digits[i] = byte >= 250 ? byte - 300 : byte % 10;
    }
    return digits;
}

void compare_digit_arrays(const std::string &a_text, const std::string &b_text)
{
    const std::size_t n = std::max(a_text.size(), b_text.size());
    const std::vector<std::int32_t> a = digits_of(a_text, n + 1);
    std::vector<std::int32_t> plain = digits_of(b_text, n + 1);
    std::vector<std::int32_t> fast = plain;
    add_digit_arrays_plain(a.data(), plain.data(), n);
    add_digit_arrays_fast(a.data(), fast.data(), n);
    if (plain != fast) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char *>(data) + 2, size - 2);
    const std::size_t split = std::min<std::size_t>(rest.size(), data[0] * 256U + data[1]);
    const std::string a = rest.substr(0, split);
    const std::string b = rest.substr(split);
    compare_decimal_texts(a, b);
    compare_digit_arrays(a, b);
    return 0;
}
