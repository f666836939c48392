// Each width's kernels against the rule they stand in for, and each wider width's lane
// operations against a narrower width's; a width this processor has not got is skipped, by
// name.
#include "digit_kernels.hpp"
#include "vector_width.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include "lanes_avx2.hpp"
#include "lanes_sse2.hpp"
#endif
#if defined(__x86_64__)
#include "lanes_avx512.hpp"
#endif

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// A width by its name in the tests' names and messages.
void PrintTo(vector_width w, std::ostream *os)
{
    *os << width_name(w);
}

#if defined(__x86_64__) || defined(__i386__)
namespace avx2_against_sse2
{
using wide = lanes_avx2;
using narrow = lanes_sse2;
constexpr unsigned width = wide::count;
#define LANES_TARGET __attribute__((target("avx2")))
#include "lane_operations.hpp"
#undef LANES_TARGET
} // namespace avx2_against_sse2
#endif

#if defined(__x86_64__)
namespace avx512_against_avx2
{
using wide = lanes_avx512;
using narrow = lanes_avx2;
constexpr unsigned width = wide::count;
#define LANES_TARGET __attribute__((target("avx512bw,avx512vbmi")))
#include "lane_operations.hpp"
#undef LANES_TARGET
} // namespace avx512_against_avx2
#endif

namespace
{

std::string skipped_because(vector_width w)
{
    return std::string("this processor has not got ") + width_name(w);
}

// The widths run here and those skipped, in the suite's output.
TEST(vector_widths, run_here_and_skipped)
{
    std::string run;
    std::string skipped;
    for (const vector_width w : all_widths) {
        (width_supported(w) ? run : skipped) += std::string(" ") + width_name(w);
    }
    std::printf("vector widths run:%s; skipped:%s\n", run.c_str(),
                skipped.empty() ? " none" : skipped.c_str());
    EXPECT_FALSE(run.empty());
}

// What add_digit_steps must give: the positions from the right-hand end up to the first eight
// (counted from that end) that hold a byte that is no digit, added a digit at a time.
struct steps {
    std::size_t added = 0;
    int carry = 0;
    std::string out;

    bool operator==(const steps &) const = default;
};

void PrintTo(const steps &s, std::ostream *os)
{
    *os << s.added << " added, carry " << s.carry << ", \"" << s.out << '"';
}

bool is_digit_byte(char c)
{
    return c >= '0' && c <= '9';
}

steps by_the_rule(const std::string &a, const std::string *b, int carry)
{
    const std::size_t count = a.size();
    steps s{0, carry, std::string(count, '#')};
    for (bool digits = true; digits && count - s.added >= 8;) {
        for (std::size_t i = count - s.added - 8; i < count - s.added; ++i) {
            digits = digits && is_digit_byte(a[i]) && (b == nullptr || is_digit_byte((*b)[i]));
        }
        s.added += digits ? 8 : 0;
    }
    for (std::size_t i = count; i > count - s.added; --i) {
        const int d = a[i - 1] - '0' + (b == nullptr ? 0 : (*b)[i - 1] - '0') + s.carry;
        s.out[i - 1] = static_cast<char>('0' + d % 10);
        s.carry = d / 10;
    }
    return s;
}

steps by_kernel(const digit_kernels &k, const std::string &a, const std::string *b, int carry)
{
    steps s{0, carry, std::string(a.size(), '#')};
    s.added = k.add_digit_steps(a.data(), b == nullptr ? nullptr : b->data(), a.size(), s.carry,
                                s.out.data());
    return s;
}

// What leading_digit_bytes must give.
std::size_t leading_digit_blocks(const std::string &bytes)
{
    std::size_t done = 0;
    for (bool digits = true; digits && bytes.size() - done >= 64;) {
        for (std::size_t i = done; i < done + 64; ++i) {
            digits = digits && is_digit_byte(bytes[i]);
        }
        done += digits ? 64 : 0;
    }
    return done;
}

// Digit texts of the given length: random, all nines, and nines broken by a few other
// digits, which carry through long stretches and stop there.
std::vector<std::string> digit_texts(std::size_t length, std::mt19937 &random)
{
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<std::string> texts(4, std::string(length, '9'));
    for (char &c : texts[0]) {
        c = static_cast<char>('0' + digit(random));
    }
    texts[1] = std::string(length, '0');
    std::uniform_int_distribution<std::size_t> place(0, length == 0 ? 0 : length - 1);
    for (int i = 0; i < 3 && length > 0; ++i) {
        texts[3][place(random)] = static_cast<char>('0' + digit(random));
    }
    return texts;
}

// The bytes next to the digits on either side, the zero byte and bytes taken as negative.
constexpr char strangers[] = {'/', ':', '\0', ' ', '\x80', '\xff'};

class kernels_at : public testing::TestWithParam<vector_width>
{
  protected:
    void SetUp() override
    {
        if (!width_supported(GetParam())) {
            GTEST_SKIP() << skipped_because(GetParam());
        }
        ASSERT_EQ(kernels_for(GetParam()).width, GetParam());
    }
    [[nodiscard]] static const digit_kernels &kernels() { return kernels_for(GetParam()); }
};

// Digits only, of every length up to a few registers and some longer, with b and without, a
// carry in and none.
TEST_P(kernels_at, add_digit_steps_as_the_rule_on_digits)
{
    std::mt19937 random(35);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) {
        lengths.push_back(n);
    }
    for (const std::size_t n : {255U, 256U, 257U, 511U, 1000U, 4103U}) {
        lengths.push_back(n);
    }
    for (const std::size_t n : lengths) {
        const std::vector<std::string> texts = digit_texts(n, random);
        for (const std::string &a : texts) {
            for (const std::string &b : texts) {
                for (const int carry : {0, 1}) {
                    ASSERT_EQ(by_kernel(kernels(), a, &b, carry), by_the_rule(a, &b, carry))
                        << "a " << a << " b " << b << " carry " << carry;
                }
            }
            for (const int carry : {0, 1}) {
                ASSERT_EQ(by_kernel(kernels(), a, nullptr, carry), by_the_rule(a, nullptr, carry))
                    << "a " << a << " carry " << carry;
            }
        }
    }
}

// A byte that is no digit at every place of a or of b, among digits that carry.
TEST_P(kernels_at, add_digit_steps_stop_before_a_byte_that_is_no_digit)
{
    std::mt19937 random(34);
    for (const std::size_t n : {7U, 8U, 9U, 16U, 33U, 64U, 65U, 130U, 200U}) {
        const std::vector<std::string> texts = digit_texts(n, random);
        for (std::size_t at = 0; at < n; ++at) {
            for (const char stranger : strangers) {
                for (const std::string &digits : {texts[0], texts[2]}) {
                    std::string with = digits;
                    with[at] = stranger;
                    ASSERT_EQ(by_kernel(kernels(), with, &texts[2], 1),
                              by_the_rule(with, &texts[2], 1))
                        << "a " << with << " at " << at;
                    ASSERT_EQ(by_kernel(kernels(), texts[2], &with, 1),
                              by_the_rule(texts[2], &with, 1))
                        << "b " << with << " at " << at;
                    ASSERT_EQ(by_kernel(kernels(), with, nullptr, 1), by_the_rule(with, nullptr, 1))
                        << "a " << with << " at " << at;
                }
            }
        }
    }
}

TEST_P(kernels_at, leading_digit_bytes_stop_before_the_block_of_a_byte_that_is_no_digit)
{
    for (const std::size_t n : {0U, 63U, 64U, 65U, 127U, 128U, 300U}) {
        const std::string digits(n, '7');
        EXPECT_EQ(kernels().leading_digit_bytes(digits.data(), n), leading_digit_blocks(digits));
        for (std::size_t at = 0; at < n; ++at) {
            for (const char stranger : strangers) {
                std::string with = digits;
                with[at] = stranger;
                ASSERT_EQ(kernels().leading_digit_bytes(with.data(), n), leading_digit_blocks(with))
                    << "length " << n << " at " << at;
            }
        }
    }
}

// Each test named for its width, as its skip is.
std::string width_of(const testing::TestParamInfo<vector_width> &param)
{
    return width_name(param.param);
}

INSTANTIATE_TEST_SUITE_P(each_width, kernels_at, testing::ValuesIn(all_widths), width_of);

#if defined(__x86_64__) || defined(__i386__)
// Operands for the operations over width bytes: random bytes, small ones, and y at least x in
// every lane (so that none_above holds) but now and then one.
struct lane_operands {
    std::vector<char> x;
    std::vector<char> y;
    std::uint64_t bits;
};

std::vector<lane_operands> operands_of(std::size_t width, bool small)
{
    std::mt19937_64 random(width);
    std::vector<lane_operands> all;
    for (int i = 0; i < 300; ++i) {
        const int top = small || i % 3 == 0 ? 20 : (i % 3 == 1 ? 127 : 255);
        std::uniform_int_distribution<int> byte(0, top);
        lane_operands o{std::vector<char>(width), std::vector<char>(width), random()};
        for (std::size_t j = 0; j < width; ++j) {
            o.x[j] = static_cast<char>(byte(random));
            o.y[j] = static_cast<char>(byte(random));
            if (i % 2 == 0 &&
                static_cast<unsigned char>(o.y[j]) < static_cast<unsigned char>(o.x[j])) {
                o.y[j] = o.x[j];
            }
        }
        if (i % 4 == 0) {
            o.y[static_cast<std::size_t>(i / 4) % width] = 0;
        }
        all.push_back(o);
    }
    return all;
}

template <typename operation_pair, std::size_t n>
void expect_same_results(const operation_pair (&operations)[n], std::size_t width)
{
    for (const operation_pair &op : operations) {
        SCOPED_TRACE(op.name);
        for (const lane_operands &o : operands_of(width, op.small)) {
            std::vector<char> wide_out(width, '#');
            std::vector<char> narrow_out(width, '#');
            std::uint64_t wide_mask = 0;
            std::uint64_t narrow_mask = 0;
            op.at_wide(o.x.data(), o.y.data(), o.bits, wide_out.data(), wide_mask);
            op.at_narrow(o.x.data(), o.y.data(), o.bits, narrow_out.data(), narrow_mask);
            ASSERT_EQ(wide_out, narrow_out);
            ASSERT_EQ(wide_mask, narrow_mask);
        }
    }
}

TEST(lanes_avx2, do_as_lanes_sse2_do)
{
    if (!width_supported(vector_width::avx2)) {
        GTEST_SKIP() << skipped_because(vector_width::avx2);
    }
    expect_same_results(avx2_against_sse2::operations, avx2_against_sse2::width);
}
#endif

#if defined(__x86_64__)
TEST(lanes_avx512, do_as_lanes_avx2_do)
{
    if (!width_supported(vector_width::avx512)) {
        GTEST_SKIP() << skipped_because(vector_width::avx512);
    }
    expect_same_results(avx512_against_avx2::operations, avx512_against_avx2::width);
}
#endif

} // namespace
