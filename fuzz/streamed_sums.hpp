// The streamed sum of two operands of digits at every width and through checked copies,
// against the sum as the plain rule gives it.
#pragma once

#include "checked_operands.hpp"
#include "digits/vector_width.hpp"
#include "memory_input.hpp"
#include "streamed_sum/streamed_sum.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

// The streamed sum of digits a and b at every vector width this processor has, against text,
// in blocks of a few digits where they are short, so that they cross blocks too; then read
// through checked copies at the widest width (how the bytes are read is the same at every
// width): the same sum, and once a byte is changed after the fingerprints, the change told.
inline void compare_streamed_sums(const std::string &a, const std::string &b, std::size_t shift,
                                  const std::string &text)
{
    // Not many more than 32 blocks: each is a step of its own for every sum, and blocks of a
    // digit took three quarters of a 4 KiB input's run.
    const std::size_t n = std::max(a.size(), b.size());
    std::vector<char> block(std::max(1 + (a.size() + b.size()) % 100, n / 32));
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
    read_both_versions(a, b, shift, [&](checked_operands &checked, bool changed) {
        memory_output streamed;
        const input_result o = for_tests::write_sum_streamed(checked.a(), checked.b(),
                                                             streamed.get(), best_width(), block);
        return changed ? o == input_result::input_changed
                       : o == input_result::ok && streamed.text() == text;
    });
}
