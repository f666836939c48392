// The fast paths against the plain rules they stand in for, on operands made of the input:
// its first two bytes say where a ends and b begins.
#include "decimal_text.hpp"
#include "digit_array.hpp"
#include "memory_input.hpp"
#include "reference.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Digits from the bytes: mostly a byte's value mod 10, but 0xff and the byte k after it stand
// for a run of k * 512 nines, so that carries cross the blocks that sums are written in.
std::string digits_of(const std::string &bytes)
{
    constexpr std::size_t longest = std::size_t{1} << 18; // keeps a run quick
    std::string digits;
    for (std::size_t i = 0; i < bytes.size() && digits.size() < longest; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0xff && i + 1 < bytes.size()) {
            digits.append(static_cast<unsigned char>(bytes[++i]) * std::size_t{512}, '9');
        } else {
            digits.push_back(static_cast<char>('0' + byte % 10));
        }
    }
    return digits;
}

void compare_streamed_sums(const std::string &a_bytes, const std::string &b_bytes)
{
    std::string a = digits_of(a_bytes);
    std::string b = digits_of(b_bytes);

    std::vector<char> plain(std::max(a.size(), b.size()) + 2);
    add_decimal_texts_plain(a.data(), b.data(), plain.data());
    memory_output text_sum;
    if (!write_sum_streamed(a.data(), a.size(), b.data(), b.size(), text_sum.get()) ||
        text_sum.text() != plain.data()) {
        std::abort();
    }

    memory_output digit_sum;
    if (!write_digit_sum_streamed(a.data(), a.size(), b.data(), b.size(), digit_sum.get()) ||
        digit_sum.text() != reference::digit_sum(a, b)) {
        std::abort();
    }
    if (a.size() <= 99 && b.size() <= 99) {
        memory_output streamed;
        memory_output rule;
        if (!write_digit_sum_streamed(a.data(), a.size(), b.data(), b.size(), streamed.get()) ||
            !write_digit_sum_plain(a.data(), a.size(), b.data(), b.size(), rule.get()) ||
            streamed.text() != rule.text()) {
            std::abort();
        }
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
    compare_streamed_sums(a, b);
    return 0;
}
