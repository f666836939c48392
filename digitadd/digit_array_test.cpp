#include "digit_array.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

struct addition {
    std::string a;
    std::string b;
    std::string sum;
};

// The digit array of a decimal text with the given number of elements, units first.
std::vector<std::int32_t> digits_of(const std::string &text, std::size_t elements)
{
    std::vector<std::int32_t> digits(elements, 0);
    for (std::size_t k = 0; k < text.size(); ++k) {
        digits[k] = text[text.size() - 1 - k] - '0';
    }
    return digits;
}

// Arrays sized as the program sizes them, exactly, so that a sanitizer sees any access
// beyond them; returns what add_digit_arrays wrote.
std::string add(const std::string &a_text, const std::string &b_text)
{
    const std::size_t elements = std::max(a_text.size(), b_text.size()) + 1;
    const std::vector<std::int32_t> a_before = digits_of(a_text, elements);
    std::vector<std::int32_t> a = a_before;
    std::vector<std::int32_t> b = digits_of(b_text, elements);
    const scratch_file out;
    EXPECT_TRUE(add_digit_arrays(a.data(), b.data(), a_text.size(), b_text.size(), out.get()));
    EXPECT_EQ(a, a_before) << "a must be unchanged";
    return out.contents();
}

std::string repeated(std::size_t count, char digit)
{
    return std::string(count, digit);
}

// A 1 in front of rest (built so, not with "1" + rest, to keep clear of a g++ 12 false alarm).
std::string one_then(std::string rest)
{
    rest.insert(0, 1, '1');
    return rest;
}

TEST(add_digit_arrays, writes_the_digits_of_the_sum)
{
    const std::string big_nines = repeated(70000, '9'); // longer than one output block
    const std::vector<addition> cases = {
        {"123", "456", "579"},
        {"99", "1", "100"},
        {"1", "99", "100"},
        {"5", "5", "10"},
        {"0", "0", "0"},
        {"007", "1", "008"},
        {"1", "007", "008"},
        {"007", "", "007"},
        {"", "42", "42"},
        {"", "", ""},
        {repeated(99, '9'), "1", one_then(repeated(99, '0'))},
        {"1", repeated(99, '9'), one_then(repeated(99, '0'))},
        {repeated(99, '9'), repeated(99, '9'), one_then(repeated(98, '9') + "8")},
        {big_nines, "1", one_then(repeated(70000, '0'))},
        {"12345678901234567890", "98765432109876543210", "111111111011111111100"},
    };
    for (const addition &c : cases) {
        SCOPED_TRACE("a=" + c.a.substr(0, 20) + " b=" + c.b.substr(0, 20));
        EXPECT_EQ(add(c.a, c.b), c.sum);
    }
}

TEST(add_digit_arrays, leaves_the_final_carry_in_the_last_element_of_b)
{
    std::vector<std::int32_t> a = {9, 9, 0};
    std::vector<std::int32_t> b = {1, 0, 0};
    const scratch_file out;
    EXPECT_TRUE(add_digit_arrays(a.data(), b.data(), 2, 1, out.get()));
    EXPECT_EQ(b, (std::vector<std::int32_t>{0, 0, 1}));
}

// Random digit arrays of random lengths, either the longer, with runs of nines for long
// carries; also values beyond digits, which the fast path must treat as the rule does.
TEST(add_digit_arrays, fast_path_leaves_the_values_of_the_plain_rule)
{
    std::mt19937 random(20261221);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int run = 0; run < 5000; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto n = static_cast<std::size_t>(pick(0, 1) == 0 ? pick(0, 20) : pick(0, 3000));
        const bool wild = pick(0, 9) == 0;
        const int nine_one_in = pick(0, 1) == 0 ? 2 : 10;
        std::vector<std::int32_t> a(n + 1, 0);
        std::vector<std::int32_t> b(n + 1, 0);
        const std::size_t la = n - static_cast<std::size_t>(pick(0, static_cast<int>(n)) / 2);
        const std::size_t lb = n - static_cast<std::size_t>(pick(0, static_cast<int>(n)) / 2);
        for (std::size_t i = 0; i < n; ++i) {
            const auto digit = [&] { return pick(0, nine_one_in - 1) == 0 ? 9 : pick(0, 9); };
            a[i] = i < la ? digit() : 0;
            b[i] = i < lb ? digit() : 0;
            if (wild && pick(0, 20) == 0) {
                b[i] = pick(-1000, 1000);
            }
        }
        std::vector<std::int32_t> plain = b;
        std::vector<std::int32_t> fast = b;
        add_digit_arrays_plain(a.data(), plain.data(), n);
        add_digit_arrays_fast(a.data(), fast.data(), n);
        ASSERT_EQ(fast, plain);
    }
}

TEST(add_digit_arrays, reports_a_write_error)
{
    // A stream opened for reading only fails when written.
    std::FILE *read_only = std::fopen(
#ifdef _WIN32
        "NUL",
#else
        "/dev/null",
#endif
        "r");
    ASSERT_NE(read_only, nullptr);
    std::vector<std::int32_t> a = {1, 0};
    std::vector<std::int32_t> b = {2, 0};
    EXPECT_FALSE(add_digit_arrays(a.data(), b.data(), 1, 1, read_only));
    std::fclose(read_only);
}

} // namespace
