// bigadd's fast paths against the plain rules they stand in for, on operands from the input.
#include "checked_operands.hpp"
#include "ctrl_z_searches.hpp"
#include "decimal_text.hpp"
#include "digits/vector_width.hpp"
#include "memory_input.hpp"
#include "operands.hpp"
#include "read_token.hpp"
#include "streamed_sum/streamed_sum.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The rooms of the readers of the sum from the right through checked copies.
char rooms[2][reader_room];

void compare_decimal_texts(std::string a, std::string b, std::size_t shift)
{
    std::replace(a.begin(), a.end(), '\0', '0'); // texts end at their terminator
    std::replace(b.begin(), b.end(), '\0', '0');
    const std::size_t room = std::max(a.size(), b.size()) + 2;
    std::vector<char> plain(room + 1, '#');
    const std::string a_before = a;
    const std::string b_before = b;
    add_decimal_texts(a.data(), b.data(), plain.data());
    std::vector<char> right(room + 1, '#');
    for_tests::add_decimal_texts_from_the_right(a.data(), a.size(), b.data(), b.size(),
                                                right.data());
    if (plain != right || a != a_before || b != b_before) {
        std::abort();
    }
    // Read through checked copies of the blocks they lie in: the same sum, no change told;
    // and once a byte is changed after the prints, the change told.
    checked_operands checked(a, b, shift);
    for (const bool changed : {false, true}) {
        if (changed) {
            if (a.empty() && b.empty()) {
                return;
            }
            checked.change(shift % (a.size() + b.size()));
        }
        operand_reader ra(checked.a(), rooms[0]);
        operand_reader rb(checked.b(), rooms[1]);
        std::vector<char> copies(room + 1, '#');
        add_decimal_texts_from_the_right(ra, a.size(), rb, b.size(), copies.data());
        if (checked.one_version() == changed || (!changed && copies != plain)) {
            std::abort();
        }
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

void compare_streamed_sum(const std::string &a_bytes, const std::string &b_bytes, std::size_t shift)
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
                                          streamed.get(), w, block) != input_result::ok ||
            streamed.text() != plain.data()) {
            std::abort();
        }
    }
    compare_checked_sum(a, b, shift, plain.data(), block);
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
    // Where the operands begin before the end of their blocks, for the reads through checked
    // copies.
    const std::size_t shift = 1 + size % 61;
    compare_decimal_texts(a, b, shift);
    compare_token_scans(rest);
    compare_streamed_sum(a, b, shift);
    compare_ctrl_z_searches(rest);
    return 0;
}
