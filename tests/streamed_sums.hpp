// The streamed sum as both programs' tests run it: at a width, into a block that is bounded.
#pragma once

#include "check_values.hpp"
#include "digits/streamed_sum.hpp"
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
    EXPECT_EQ(write_sum_streamed(a.data(), a.size(), b.data(), b.size(), out.get(), check_of(a),
                                 check_of(b), w, {block.data(), block_size}),
              outcome::ok);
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

// How a test scans an operand as its program's token scan does: the check value of count
// digits at bytes, at width w.
using operand_scan = check_value (*)(const char *bytes, std::size_t count, vector_width w);

// The changes made between the token scan and the sum, in the operands' guarded buffers: one
// digit written over with another, or two different digits swapped, one of them at place at.
struct change_between_passes {
    bool in_a;
    std::size_t at;
    std::size_t swapped_with; // at itself: a digit written over
};

inline std::vector<change_between_passes> changes_between_passes(std::size_t la, std::size_t lb)
{
    std::vector<change_between_passes> changes;
    for (const bool in_a : {true, false}) {
        const std::size_t n = in_a ? la : lb;
        // The first and last byte, lane and block edges of every width and of the sum's
        // blocks of 100 below.
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{31},
              std::size_t{32}, std::size_t{63}, std::size_t{64}, std::size_t{99}, std::size_t{100},
              n - 65, n - 64, n - 33, n - 32, n - 17, n - 16, n - 2, n - 1}) {
            changes.push_back({in_a, at, at});
        }
        changes.push_back({in_a, 0, n - 1});
        changes.push_back({in_a, 40, 41});
        changes.push_back({in_a, 5, n / 2});
    }
    return changes;
}

// Each change made between the scan and the streamed sum is told, at every width, in blocks
// of the sum of 64 KiB and of 100 digits.
inline void expect_changes_between_passes_told(operand_scan scan)
{
    const std::size_t la = 1000;
    const std::size_t lb = 777;
    std::mt19937 random(20261224);
    std::string a(la, '0');
    std::string b(lb, '0');
    for (std::string *text : {&a, &b}) {
        for (char &c : *text) {
            c = static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
        }
    }
    for (const vector_width w : widths_here()) {
        for (const std::size_t block_size : {std::size_t{1} << 16, std::size_t{100}}) {
            for (const change_between_passes &change : changes_between_passes(la, lb)) {
                SCOPED_TRACE(std::string(width_name(w)) + ": blocks of " +
                             std::to_string(block_size) + ", " + (change.in_a ? "a" : "b") +
                             " at " + std::to_string(change.at) +
                             (change.swapped_with == change.at
                                  ? " written over"
                                  : " swapped with " + std::to_string(change.swapped_with)));
                std::string text_a = a;
                std::string text_b = b;
                std::string &text = change.in_a ? text_a : text_b;
                if (text[change.at] == text[change.swapped_with]) { // two different digits
                    text[change.at] = text[change.at] == '1' ? '2' : '1';
                }
                guarded_bytes ga(text_a);
                guarded_bytes gb(text_b);
                const check_value scanned_a = scan(ga.data(), la, w);
                const check_value scanned_b = scan(gb.data(), lb, w);
                char *changed = change.in_a ? ga.data() : gb.data();
                if (change.swapped_with == change.at) {
                    changed[change.at] =
                        static_cast<char>('0' + (changed[change.at] - '0' + 3) % 10);
                } else {
                    std::swap(changed[change.at], changed[change.swapped_with]);
                }
                std::vector<char> block(block_size);
                const scratch_file out;
                EXPECT_EQ(write_sum_streamed(ga.data(), la, gb.data(), lb, out.get(), scanned_a,
                                             scanned_b, w, block),
                          outcome::input_changed);
            }
        }
    }
}
