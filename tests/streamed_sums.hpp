// The streamed sum as both programs' tests run it: at a width, into a block that is bounded.
#pragma once

#include "streamed_sum/streamed_sum.hpp"
#include "test_files.hpp"
#include "vector_widths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

// What write_sum_streamed writes for a and b with the kernels of width w, a block of
// block_size digits at a time, written into a block with a page that cannot be touched right
// after it or right before it, as where says: a write outside the block faults at once.
inline std::string streamed(const std::string &a, const std::string &b, vector_width w,
                            std::size_t block_size = std::size_t{1} << 16,
                            guarded_bytes::guard where = guarded_bytes::guard::after)
{
    guarded_bytes block(std::string(block_size, '#'), where);
    const scratch_file out;
    EXPECT_EQ(for_tests::write_sum_streamed({a.data(), a.size()}, {b.data(), b.size()}, out.get(),
                                            w, {block.data(), block_size}),
              input_result::ok);
    return out.contents();
}

// The digits of a + b, digits only, one position at a time from the units up.
inline std::string digit_by_digit(const std::string &a, const std::string &b)
{
    const std::size_t n = std::max(a.size(), b.size());
    std::string sum(n + 1, '0');
    int carry = 0;
    for (std::size_t k = 1; k <= n; ++k) {
        const int x = (k <= a.size() ? a[a.size() - k] - '0' : 0) +
                      (k <= b.size() ? b[b.size() - k] - '0' : 0) + carry;
        sum[n + 1 - k] = static_cast<char>('0' + x % 10);
        carry = x / 10;
    }
    sum[0] = '1';
    return carry != 0 ? sum : sum.substr(1);
}

// Blocks of a few digits, with a page that cannot be touched right before or right after
// each, at every width here: the sum writes nothing outside the block, in the first block or
// in any after it, where both operands have digits and where only the longer one has.
inline void expect_each_block_written_inside_it()
{
    std::mt19937 random(20261223);
    const auto digits = [&](std::size_t n, char low) {
        std::string text(n, '0');
        for (char &c : text) {
            c = static_cast<char>(low + std::uniform_int_distribution<int>(0, '9' - low)(random));
        }
        return text;
    };
    const std::vector<std::pair<std::size_t, std::size_t>> lengths = {
        {300, 50}, {50, 300}, {300, 300}, {1000, 999}, {9, 300}, {64, 65}};
    for (const vector_width w : widths_here()) {
        for (const std::size_t block : {1U, 7U, 8U, 9U, 31U, 64U, 65U, 100U, 4096U}) {
            for (const auto where : {guarded_bytes::guard::before, guarded_bytes::guard::after}) {
                for (const auto &[la, lb] : lengths) {
                    for (const char low : {'0', '9'}) { // digits of every kind, or nines only
                        SCOPED_TRACE(std::string(width_name(w)) + ": blocks of " +
                                     std::to_string(block) + ", lengths " + std::to_string(la) +
                                     " and " + std::to_string(lb) +
                                     (where == guarded_bytes::guard::after ? ", guarded after"
                                                                           : ", guarded before"));
                        const std::string a = digits(la, low);
                        const std::string b = digits(lb, low);
                        ASSERT_EQ(streamed(a, b, w, block, where), digit_by_digit(a, b));
                    }
                }
            }
        }
    }
}
