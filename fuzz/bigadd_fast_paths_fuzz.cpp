// bigadd's fast paths against the plain rules they stand in for, on operands from the input.
#include "crc_ways.hpp"
#include "ctrl_z_searches.hpp"
#include "decimal_text.hpp"
#include "digits/streamed_sum.hpp"
#include "digits/vector_width.hpp"
#include "memory_input.hpp"
#include "operands.hpp"
#include "read_token.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The sum from the right of la bytes at a and lb at b, read where they lie.
void add_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb, char *sum)
{
    operand_reader ra({a, la}, nullptr);
    operand_reader rb({b, lb}, nullptr);
    add_decimal_texts_from_the_right(ra, la, rb, lb, sum);
}

void compare_decimal_texts(std::string a, std::string b)
{
    std::replace(a.begin(), a.end(), '\0', '0'); // texts end at their terminator
    std::replace(b.begin(), b.end(), '\0', '0');
    const std::size_t room = std::max(a.size(), b.size()) + 2;
    std::vector<char> plain(room + 1, '#');
    const std::string a_before = a;
    const std::string b_before = b;
    add_decimal_texts(a.data(), b.data(), plain.data());
    std::vector<char> right(room + 1, '#');
    add_from_the_right(a.data(), a.size(), b.data(), b.size(), right.data());
    if (plain != right || a != a_before || b != b_before) {
        std::abort();
    }
}

void compare_token_scans(const std::string &bytes)
{
    for (std::size_t p = 0; p < std::min<std::size_t>(bytes.size(), 70); ++p) {
        bool plain_digits = true;
        const std::size_t plain = text_end_plain(bytes.data(), p, bytes.size(), plain_digits);
        for (const vector_width w : all_widths) {
            bool fast_digits = true;
            if (width_supported(w) &&
                (for_tests::text_end(bytes.data(), p, bytes.size(), fast_digits, w) != plain ||
                 fast_digits != plain_digits)) {
                std::abort();
            }
        }
    }
}

void compare_streamed_sum(const std::string &a_bytes, const std::string &b_bytes)
{
    std::string a = digits_of(a_bytes);
    std::string b = digits_of(b_bytes);
    std::vector<char> plain(std::max(a.size(), b.size()) + 2);
    add_decimal_texts(a.data(), b.data(), plain.data());
    // In blocks of a few digits, so that short operands cross blocks too.
    std::vector<char> block(1 + (a.size() + b.size()) % 100);
    for (const vector_width w : all_widths) {
        if (!width_supported(w)) {
            continue;
        }
        memory_output streamed;
        if (for_tests::write_sum_streamed({a.data(), a.size()}, {b.data(), b.size()},
                                          streamed.get(), w, block) != outcome::ok ||
            streamed.text() != plain.data()) {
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
    compare_token_scans(rest);
    compare_streamed_sum(a, b);
    compare_ctrl_z_searches(rest);
    compare_crc_ways(rest);
    return 0;
}
