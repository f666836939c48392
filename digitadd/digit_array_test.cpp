// Tests of the ways of adding digits, which must all write the same bytes.
#include "digit_array.hpp"
#include "digit_sum.hpp"
#include "read_token.hpp"
#include "streamed_sum/streamed_sum.hpp"
#include "streamed_sums.hpp"
#include "test_files.hpp"
#include "unheld_changes.hpp"
#include "vector_widths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct addition {
    std::string a;
    std::string b;
    std::string sum;
};

using writer = outcome (*)(const char *, std::size_t, const char *, std::size_t, std::FILE *);

// The sum as the program writes it, of a and b handed on as the token scan hands them.
outcome program_sum(const char *a, std::size_t la, const char *b, std::size_t lb, std::FILE *out)
{
    const std::string bytes = std::string(a, la) + std::string(b, lb);
    return write_digit_sum({bytes}, {0, la, true}, {la, lb, true}, out);
}

std::string written_by(writer write, const std::string &a, const std::string &b)
{
    const scratch_file out;
    EXPECT_EQ(write(a.data(), a.size(), b.data(), b.size(), out.get()), outcome::ok);
    return out.contents();
}

// The sum as the program writes it, which the rule and the streamed sum at every width here
// must agree on where the rule takes the operands.
std::string add(const std::string &a, const std::string &b)
{
    std::string sum = written_by(program_sum, a, b);
    for (const vector_width w : widths_here()) {
        EXPECT_EQ(streamed(a, b, w), sum) << width_name(w) << ": the streamed sum differs";
    }
    if (a.size() <= 99 && b.size() <= 99) {
        EXPECT_EQ(written_by(write_digit_sum_plain, a, b), sum);
    }
    return sum;
}

// An operand the arrays cannot hold, given to the rule anyway, is told as such, and nothing is
// written.
TEST(write_digit_sum_plain, tells_an_operand_too_long_for_the_arrays)
{
    const std::string fits(digit_array_elements - 1, '9');
    const std::string too_long(digit_array_elements, '9');
    for (const auto &[a, b] : {std::pair{too_long, fits}, std::pair{fits, too_long}}) {
        const scratch_file out;
        EXPECT_EQ(write_digit_sum_plain(a.data(), a.size(), b.data(), b.size(), out.get()),
                  outcome::operand_too_long);
        EXPECT_EQ(out.contents(), "");
    }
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

TEST(write_digit_sum, writes_the_digits_of_the_sum)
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
        {"12345678", "1", "12345679"},
        {repeated(99, '9'), "1", one_then(repeated(99, '0'))},
        {"1", repeated(99, '9'), one_then(repeated(99, '0'))},
        {repeated(99, '9'), repeated(99, '9'), one_then(repeated(98, '9') + "8")},
        {repeated(100, '9'), "1", one_then(repeated(100, '0'))},
        {"1", repeated(100, '9'), one_then(repeated(100, '0'))},
        {big_nines, "1", one_then(repeated(70000, '0'))},
        {"12345678901234567890", "98765432109876543210", "111111111011111111100"},
    };
    for (const addition &c : cases) {
        SCOPED_TRACE("a=" + c.a.substr(0, 20) + " b=" + c.b.substr(0, 20));
        EXPECT_EQ(add(c.a, c.b), c.sum);
    }
}

TEST(write_sum_streamed, writes_nothing_outside_its_block)
{
    expect_each_block_written_inside_it();
}

TEST(add_digit_arrays, leaves_the_final_carry_in_the_last_element_of_b)
{
    std::vector<std::int32_t> a = {9, 9, 0};
    std::vector<std::int32_t> b = {1, 0, 0};
    const scratch_file out;
    EXPECT_TRUE(add_digit_arrays(a.data(), b.data(), 2, 1, out.get()));
    EXPECT_EQ(b, (std::vector<std::int32_t>{0, 0, 1}));
    EXPECT_EQ(out.contents(), "100");
}

// Random operands of up to 99 digits, either the longer, with runs of nines for long carries:
// the streamed sum against the rule.
TEST(write_sum_streamed, gives_the_bytes_of_the_rule)
{
    std::mt19937 random(20261221);
    const auto pick = [&](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    const auto operand = [&]() {
        const std::size_t nine_one_in = pick(2) == 0 ? 2 : 10;
        std::string text(pick(100), '0');
        for (char &c : text) {
            c = static_cast<char>(pick(nine_one_in) == 0 ? '9' : '0' + pick(10));
        }
        return text;
    };
    for (int run = 0; run < 5000; ++run) {
        const std::string a = operand();
        const std::string b = operand();
        const std::string rule = written_by(write_digit_sum_plain, a, b);
        for (const vector_width w : widths_here()) {
            ASSERT_EQ(streamed(a, b, w), rule) << width_name(w) << ": a=" << a << " b=" << b;
        }
    }
}

// Long enough to cross the blocks that the sum is written in, with runs of nines that pass a
// carry across a block's end and the end of the shorter operand: against a sum done digit by
// digit from the units up.
TEST(write_sum_streamed, carries_across_blocks)
{
    constexpr std::size_t block = std::size_t{1} << 16;
    std::mt19937 random(20261222);
    const auto pick = [&](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::size_t n = block * (1 + pick(2)) + pick(17) - 8;
        std::string a(n, '0');
        for (char &c : a) {
            c = static_cast<char>('0' + pick(10));
        }
        std::string b = a;
        const std::size_t lb = pick(2) == 0 ? n : pick(n);
        b.erase(0, n - lb);
        // b's digits are 9 minus a's over a stretch ending at a block's end or anywhere.
        const std::size_t end = pick(2) == 0 ? std::min(n, block) : pick(n + 1);
        for (std::size_t p = end - std::min(end, pick(2 * block)); p < end; ++p) {
            if (p >= n - lb) {
                b[p - (n - lb)] = static_cast<char>('9' - (a[p] - '0'));
            } else {
                a[p] = '9';
            }
        }
        std::string expected(n + 1, '0');
        int carry = 0;
        for (std::size_t k = 1; k <= n; ++k) {
            const int s = (a[n - k] - '0') + (k <= lb ? b[lb - k] - '0' : 0) + carry;
            expected[n + 1 - k] = static_cast<char>('0' + s % 10);
            carry = s / 10;
        }
        expected.erase(0, carry == 0 ? 1 : 0);
        if (carry != 0) {
            expected[0] = '1';
        }
        for (const vector_width w : widths_here()) {
            ASSERT_EQ(streamed(a, b, w), expected) << width_name(w);
        }
    }
}

TEST(write_digit_sum, reports_a_write_error)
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
    EXPECT_EQ(program_sum("1", 1, "2", 1, read_only), outcome::write_failed);
    EXPECT_EQ(program_sum(std::string(200, '1').data(), 200, "2", 1, read_only),
              outcome::write_failed);
    std::fclose(read_only);
}

#ifdef __GLIBC__
TEST(write_digit_sum, tells_a_write_that_failed_once)
{
    const std::string a(300000, '1');
    std::FILE *out = failing_once();
    ASSERT_NE(out, nullptr);
    const outcome o = program_sum(a.data(), a.size(), "2", 1, out);
    EXPECT_EQ(o, outcome::write_failed);
    EXPECT_EQ(o.error, EAGAIN) << "the cause is the failed write's";
    std::fclose(out);
}
#endif

// Operands that end where a readable page ends, or begin where one begins, so that a read
// past either end faults: lengths around the steps of eight digits and of each vector width,
// and pairs of digits that add up to 9, so that the search for a carry runs to the very end.
TEST(write_sum_streamed, reads_nothing_outside_the_operands)
{
    for (const vector_width w : widths_here()) {
        for (const std::size_t la :
             {1U, 7U, 8U, 9U, 15U, 17U, 31U, 33U, 63U, 65U, 100U, 4095U, 4096U, 70000U}) {
            for (const std::size_t lb : {std::size_t{1}, la - 1, la}) {
                for (const char low : {'4', '8'}) {
                    for (const auto where :
                         {guarded_bytes::guard::after, guarded_bytes::guard::before}) {
                        SCOPED_TRACE(std::string(width_name(w)) + ": lengths " +
                                     std::to_string(la) + " and " + std::to_string(lb) +
                                     (where == guarded_bytes::guard::after ? ", guarded after"
                                                                           : ", guarded before"));
                        const std::string a(la, low);
                        const std::string b(lb, static_cast<char>('9' - (low - '0')));
                        const guarded_bytes ga(a, where);
                        const guarded_bytes gb(b, where);
                        std::vector<char> block(std::size_t{1} << 16);
                        const scratch_file out;
                        ASSERT_EQ(for_tests::write_sum_streamed({ga.data(), la}, {gb.data(), lb},
                                                                out.get(), w, block),
                                  input_result::ok);
                        EXPECT_EQ(out.contents(), written_by(program_sum, a, b));
                    }
                }
            }
        }
    }
}

// A byte that is no longer a digit where the scan found only digits (a mapped input that
// changed): told by either way of adding, and nothing of the block it lies in written.
TEST(write_digit_sum, tells_a_byte_that_is_no_digit)
{
    constexpr std::size_t block = std::size_t{1} << 16;
    for (const std::size_t length : {std::size_t{50}, 3 * block}) {
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{5}, block - 1, block, 3 * block - 9}) {
            for (const char stranger : {'\0', 'x', '/', ':', '\xb9'}) {
                for (const bool in_a : {true, false}) {
                    SCOPED_TRACE("length " + std::to_string(length) + ", at " + std::to_string(at) +
                                 (in_a ? " of a" : " of b"));
                    std::string a(length, '4');
                    std::string b(length - 8, '5');
                    std::string &changed = in_a ? a : b;
                    const std::size_t where = std::min(at, changed.size() - 1);
                    changed[where] = stranger;
                    const scratch_file out;
                    EXPECT_EQ(program_sum(a.data(), a.size(), b.data(), b.size(), out.get()),
                              outcome::input_changed);
                    EXPECT_LE(out.contents().size(), where / block * block);
                    for (const vector_width w : widths_here()) {
                        std::vector<char> block_of_sum(block);
                        const scratch_file streamed_out;
                        EXPECT_EQ(for_tests::write_sum_streamed(
                                      {a.data(), a.size()}, {b.data(), b.size()},
                                      streamed_out.get(), w, block_of_sum),
                                  input_result::input_changed)
                            << width_name(w);
                        EXPECT_LE(streamed_out.contents().size(), where / block * block);
                    }
                }
            }
        }
    }
}

// A digit of a file that is not held changed between the token scan and the sum, at the ends
// of each operand and at the edges of its blocks: the rule and the streamed sum tell it, and
// what was written by then is the start of the sum of the file as it was.
TEST(write_digit_sum, tells_a_change_where_the_file_is_not_held)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {random_digits(98, 1), random_digits(60, 2)},
        {random_digits(200000, 1), random_digits(150000, 2)},
    };
    for (const auto &[a, b] : cases) {
        std::string contents = a;
        contents.append(" ").append(b).append("\n");
        std::string whole;
        ASSERT_EQ(run_after_a_change(contents, 0, "", write_digit_sum, whole), outcome::ok);
        ASSERT_EQ(whole, written_by(program_sum, a, b));
        std::vector<std::size_t> places = places_to_change(0, a.size());
        for (const std::size_t p : places_to_change(a.size() + 1, b.size())) {
            places.push_back(p);
        }
        for (const std::size_t p : places) {
            SCOPED_TRACE(std::to_string(a.size()) + " digits: byte " + std::to_string(p) +
                         " changed");
            const std::string other(1, contents[p] == '1' ? '2' : '1');
            std::string written;
            EXPECT_EQ(run_after_a_change(contents, p, other, write_digit_sum, written),
                      outcome::input_changed);
            EXPECT_EQ(whole.compare(0, written.size(), written), 0);
        }
    }
}

} // namespace
