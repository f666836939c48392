// digitadd's fast paths against the plain rules they stand in for, on operands from the input.
#include "checked_operands.hpp"
#include "ctrl_z_searches.hpp"
#include "digit_array.hpp"
#include "digits/vector_width.hpp"
#include "memory_input.hpp"
#include "operands.hpp"
#include "read_token.hpp"
#include "reference.hpp"
#include "streamed_sum/streamed_sum.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void compare_token_scans(const std::string &bytes)
{
    for (std::size_t p = 0; p < std::min<std::size_t>(bytes.size(), 70); ++p) {
        const std::size_t plain = digits_end_plain(bytes.data(), p, bytes.size());
        for (const vector_width w : all_widths) {
            if (width_supported(w) &&
                for_tests::digits_end(bytes.data(), p, bytes.size(), w) != plain) {
                std::abort();
            }
        }
    }
}

void compare_streamed_sum(const std::string &a_bytes, const std::string &b_bytes, std::size_t shift)
{
    const std::string a = digits_of(a_bytes);
    const std::string b = digits_of(b_bytes);
    const std::string text = reference::digit_sum(a, b);
    // Every vector width this processor has, in blocks of a few digits, so that short
    // operands cross blocks too.
    std::vector<char> block(1 + (a.size() + b.size()) % 100);
    for (const vector_width w : all_widths) {
        if (!width_supported(w)) {
            continue;
        }
        memory_output streamed;
        if (for_tests::write_sum_streamed({a.data(), a.size()}, {b.data(), b.size()},
                                          streamed.get(), w, block) != input_result::ok ||
            streamed.text() != text) {
            std::abort();
        }
    }
    compare_checked_sum(a, b, shift, text, block);
    if (a.size() < digit_array_elements && b.size() < digit_array_elements) {
        memory_output rule;
        if (write_digit_sum_plain(a.data(), a.size(), b.data(), b.size(), rule.get()) !=
                outcome::ok ||
            rule.text() != text) {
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
    // Where the operands begin before the end of their blocks, for the reads through checked
    // copies.
    const std::size_t shift = 1 + size % 61;
    compare_token_scans(rest);
    compare_streamed_sum(a, b, shift);
    compare_ctrl_z_searches(rest);
    return 0;
}
