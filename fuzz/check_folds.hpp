// The check value that every width's kernels fold, compared with its plain rule.
#pragma once

#include "digits/check_value.hpp"
#include "digits/digit_kernels.hpp"
#include "digits/vector_width.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

// The check value by the plain rule, the first byte at position at.
inline check_value plain_check(const char *bytes, std::size_t count, std::size_t at = 0)
{
    check_value check;
    fold_bytes(check, bytes, count, at);
    return check;
}

// Every width's kernels fold what they pass or add as the plain rule does, from each of the
// first starts.
inline void compare_folds(const std::string &bytes)
{
    std::vector<char> out(bytes.size() + 1);
    for (std::size_t p = 0; p < std::min<std::size_t>(bytes.size(), 70); ++p) {
        const char *a = bytes.data() + p;
        const std::size_t count = bytes.size() - p;
        for (const vector_width w : all_widths) {
            if (!width_supported(w)) {
                continue;
            }
            check_value scanned;
            const std::size_t passed = kernels_for(w).digit_blocks(a, count, scanned);
            // b: the bytes from the start, as many as a has.
            for (const char *b : {static_cast<const char *>(nullptr), bytes.data()}) {
                int carry = 0;
                check_value check_a;
                check_value check_b;
                const std::size_t added = kernels_for(w).add_digit_steps(
                    a, b, count, carry, out.data(), check_a, check_b);
                const std::size_t from = count - added;
                if (check_a != plain_check(a + from, added, from) ||
                    check_b !=
                        (b != nullptr ? plain_check(b + from, added, from) : check_value{})) {
                    std::abort();
                }
            }
            if (scanned != plain_check(a, passed)) {
                std::abort();
            }
        }
    }
}
