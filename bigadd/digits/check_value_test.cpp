// Tests of the check value: what moves it, and every width's fold against the plain rule.
#include "check_value.hpp"
#include "digit_kernels.hpp"
#include "eight_digits.hpp"

#include "vector_widths.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace
{

check_value plain(const char *bytes, std::size_t count, std::size_t at = 0)
{
    check_value check;
    fold_bytes(check, bytes, count, at);
    return check;
}

std::string random_digits(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(count, '0');
    for (char &c : text) {
        c = static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
    }
    return text;
}

// Any one byte changed to any other, and any two different digits swapped, move the value;
// and a value made of parts is that of the whole.
TEST(check_value, moves_for_one_byte_changed_and_two_digits_swapped)
{
    const std::string text = random_digits(200, 1);
    const check_value before = plain(text.data(), text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (int value = 0; value < 256; ++value) {
            std::string changed = text;
            changed[i] = static_cast<char>(value);
            if (changed != text) {
                ASSERT_NE(plain(changed.data(), changed.size()), before) << i << " to " << value;
            }
        }
        for (std::size_t j = i + 1; j < text.size(); ++j) {
            if (text[i] != text[j]) {
                std::string swapped = text;
                std::swap(swapped[i], swapped[j]);
                ASSERT_NE(plain(swapped.data(), swapped.size()), before) << i << " and " << j;
            }
        }
    }
    for (std::size_t n = 0; n <= text.size(); ++n) {
        check_value parts = plain(text.data(), n);
        parts.add(plain(text.data() + n, text.size() - n), n);
        ASSERT_EQ(parts, before) << "parts at " << n;
    }
}

// Lengths around every register's width and the scan's block, from every alignment, long runs,
// and a byte that is no digit at any place of the first blocks, which stops the kernels: every
// width folds what it passes as the plain rule does.
struct fold_case {
    std::string text;
    std::size_t offset;
};

std::vector<fold_case> fold_cases()
{
    std::vector<fold_case> cases;
    for (std::size_t length = 0; length <= 200; ++length) {
        for (const std::size_t offset : {0U, 1U, 7U, 31U}) {
            cases.push_back({std::string(offset, '5') + random_digits(length, 2), offset});
        }
    }
    for (const std::size_t length : {4095U, 4096U, 65536U, 65599U, 300000U}) {
        cases.push_back({random_digits(length, 3), 0});
        cases.push_back({std::string(length, '9'), 0}); // the highest byte sums of digits
        std::string after_a_blank = random_digits(length, 4);
        after_a_blank.insert(0, 1, ' ');
        cases.push_back({after_a_blank, 1});
    }
    const std::string base = random_digits(3 * 64 + 5, 5);
    for (std::size_t at = 0; at < base.size(); ++at) {
        for (const char stranger : {'x', '/', ':', '\xff'}) {
            std::string text = base;
            text[at] = stranger;
            cases.push_back({text, 0});
        }
    }
    return cases;
}

TEST(digit_blocks, folds_as_the_plain_rule_at_every_width)
{
    for (const fold_case &c : fold_cases()) {
        const char *bytes = c.text.data() + c.offset;
        const std::size_t count = c.text.size() - c.offset;
        for (const vector_width w : widths_here()) {
            check_value check{3, 5}; // added to, not set
            const std::size_t passed = kernels_for(w).digit_blocks(bytes, count, check);
            check_value expected{3, 5};
            expected.add(plain(bytes, passed), 0);
            ASSERT_EQ(check, expected) << width_name(w) << ": " << count << " bytes from "
                                       << c.offset << ", passed " << passed;
        }
    }
}

TEST(add_digit_steps, folds_as_the_plain_rule_at_every_width)
{
    for (const fold_case &c : fold_cases()) {
        const char *a = c.text.data() + c.offset;
        const std::size_t count = c.text.size() - c.offset;
        const std::string b_text = random_digits(count, 6);
        std::vector<char> out(count + 1);
        for (const vector_width w : widths_here()) {
            for (const bool with_b : {true, false}) {
                SCOPED_TRACE(std::string(width_name(w)) + ": " + std::to_string(count) +
                             " digits from " + std::to_string(c.offset) +
                             (with_b ? " with b" : " alone"));
                int carry = 1;
                check_value check_a{3, 5};
                check_value check_b{7, 11};
                const std::size_t added =
                    kernels_for(w).add_digit_steps(a, with_b ? b_text.data() : nullptr, count,
                                                   carry, out.data(), check_a, check_b);
                const std::size_t from = count - added;
                check_value expected_a{3, 5};
                expected_a.add(plain(a + from, added, from), 0);
                check_value expected_b{7, 11};
                if (with_b) {
                    expected_b.add(plain(b_text.data() + from, added, from), 0);
                }
                ASSERT_EQ(check_a, expected_a);
                ASSERT_EQ(check_b, expected_b);
            }
        }
    }
}

} // namespace
