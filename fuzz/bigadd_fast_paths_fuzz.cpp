// bigadd's fast paths against the plain rules they stand in for, on operands from the input.
#include "checked_operands.hpp"
#include "ctrl_z_searches.hpp"
#include "decimal_text.hpp"
#include "digits/vector_width.hpp"
#include "fingerprint_ways.hpp"
#include "operands.hpp"
#include "read_token.hpp"
#include "scan_starts.hpp"
#include "streamed_sums.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    // and once a byte is changed after the fingerprints, the change told.
    read_both_versions(a, b, shift, [&](checked_operands &checked, bool changed) {
        operand_reader ra(checked.a(), rooms[0]);
        operand_reader rb(checked.b(), rooms[1]);
        std::vector<char> copies(room + 1, '#');
        add_decimal_texts_from_the_right(ra, a.size(), rb, b.size(), copies.data());
        return checked.one_version() != changed && (changed || copies == plain);
    });
}

void compare_token_scans(const std::string &bytes, std::size_t start)
{
    from_two_starts(start, [&](std::size_t p) {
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
    });
}

void compare_streamed_sum(const std::string &a_bytes, const std::string &b_bytes, std::size_t shift)
{
    std::string a = digits_of(a_bytes);
    std::string b = digits_of(b_bytes);
    std::vector<char> plain(std::max(a.size(), b.size()) + 2);
    add_decimal_texts(a.data(), b.data(), plain.data());
    compare_streamed_sums(a, b, shift, plain.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const input_operands in(data, size);
    compare_decimal_texts(in.a, in.b, in.shift);
    compare_token_scans(in.rest, in.start);
    compare_streamed_sum(in.a, in.b, in.shift);
    compare_ctrl_z_searches(in.rest, in.start);
    compare_fingerprints(in.rest.data(), in.rest.size(), in.start);
    return 0;
}
