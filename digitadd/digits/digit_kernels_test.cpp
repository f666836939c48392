// Each width's kernels against the rule they stand in for, and each width's lane operations
// against the scalar rule of each; a width this processor has not got is skipped, by name.
#include "digit_kernels.hpp"
#include "lanes_portable.hpp"
#include "vector_width.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include "lanes_avx2.hpp"
#include "lanes_sse2.hpp"
#endif
#if defined(__x86_64__)
#include "lanes_avx512.hpp"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

// A width by its name in the tests' names and messages.
void PrintTo(vector_width w, std::ostream *os)
{
    *os << width_name(w);
}

// A lane operation on one vector of lanes at a, b and out (lane_operations.hpp).
using lane_operation = void (*)(const char *a, const char *b, std::uint64_t bits, char *out,
                                std::uint64_t &mask);

struct named_operation {
    const char *name;
    lane_operation run;
};

namespace at_portable
{
#define LANES_TARGET
#include "lane_operations.hpp"
#undef LANES_TARGET
} // namespace at_portable

#if defined(__x86_64__) || defined(__i386__)
namespace at_sse2
{
#define LANES_TARGET __attribute__((target("sse2")))
#include "lane_operations.hpp"
#undef LANES_TARGET
} // namespace at_sse2

namespace at_avx2
{
#define LANES_TARGET __attribute__((target("avx2")))
#include "lane_operations.hpp"
#undef LANES_TARGET
} // namespace at_avx2
#endif

#if defined(__x86_64__)
namespace at_avx512
{
#define LANES_TARGET __attribute__((target("avx512bw,avx512vbmi")))
#include "lane_operations.hpp"
#undef LANES_TARGET
} // namespace at_avx512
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

// Digits only, of every length up to a few registers and some longer, past the distance the
// steps fetch ahead too, with b and without, a carry in and none.
TEST_P(kernels_at, add_digit_steps_as_the_rule_on_digits)
{
    std::mt19937 random(35);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) {
        lengths.push_back(n);
    }
    for (const std::size_t n : {255U, 256U, 257U, 511U, 1000U, 4103U, 9000U}) {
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

// The lane operations by the scalar rule, over count lanes, as lane_operations.hpp gives
// them: a mask's bit j is the lane j from the right-hand end, lane count - 1 - j.
using lane_rule = void (*)(unsigned count, const unsigned char *a, const unsigned char *b,
                           std::uint64_t bits, unsigned char *out, std::uint64_t &mask);

struct named_rule {
    const char *name;
    lane_rule run;
};

const named_rule lane_rules[] = {
    {"load_store",
     [](unsigned count, const unsigned char *a, const unsigned char * /*b*/, std::uint64_t,
        unsigned char *out, std::uint64_t &) { std::copy(a, a + count, out); }},
    {"splat", [](unsigned count, const unsigned char *a, const unsigned char * /*b*/, std::uint64_t,
                 unsigned char *out, std::uint64_t &) { std::fill(out, out + count, a[0]); }},
    {"add",
     [](unsigned count, const unsigned char *a, const unsigned char *b, std::uint64_t,
        unsigned char *out, std::uint64_t &) {
         for (unsigned j = 0; j < count; ++j) {
             out[j] = static_cast<unsigned char>(a[j] + b[j]);
         }
     }},
    {"sub",
     [](unsigned count, const unsigned char *a, const unsigned char *b, std::uint64_t,
        unsigned char *out, std::uint64_t &) {
         for (unsigned j = 0; j < count; ++j) {
             out[j] = static_cast<unsigned char>(a[j] - b[j]);
         }
     }},
    {"min",
     [](unsigned count, const unsigned char *a, const unsigned char *b, std::uint64_t,
        unsigned char *out, std::uint64_t &) {
         for (unsigned j = 0; j < count; ++j) {
             out[j] = std::min(a[j], b[j]);
         }
     }},
    {"max",
     [](unsigned count, const unsigned char *a, const unsigned char *b, std::uint64_t,
        unsigned char *out, std::uint64_t &) {
         for (unsigned j = 0; j < count; ++j) {
             out[j] = std::max(a[j], b[j]);
         }
     }},
    {"above",
     [](unsigned count, const unsigned char *a, const unsigned char *b, std::uint64_t,
        unsigned char *, std::uint64_t &mask) {
         for (unsigned j = 0; j < count; ++j) {
             mask |= a[j] > b[0] ? std::uint64_t{1} << (count - 1 - j) : 0;
         }
     }},
    {"reversed",
     [](unsigned count, const unsigned char *a, const unsigned char * /*b*/, std::uint64_t,
        unsigned char *out, std::uint64_t &) { std::reverse_copy(a, a + count, out); }},
    {"plus_carries",
     [](unsigned count, const unsigned char *a, const unsigned char * /*b*/, std::uint64_t bits,
        unsigned char *out, std::uint64_t &) {
         for (unsigned j = 0; j < count; ++j) {
             out[j] = static_cast<unsigned char>(a[j] + ((bits >> (count - 1 - j)) & 1));
         }
     }},
    {"none_above",
     [](unsigned count, const unsigned char *a, const unsigned char *b, std::uint64_t,
        unsigned char *, std::uint64_t &mask) {
         mask = std::all_of(a, a + count, [&](unsigned char x) { return x <= b[0]; }) ? 1 : 0;
     }},
};

// Each width's lanes: how many, and their operations.
struct width_lanes {
    unsigned count;
    std::vector<named_operation> operations;
};

#if defined(__x86_64__) || defined(__i386__)
// The x86 widths' operations: those alike at every width, and their own.
std::vector<named_operation> joined(std::vector<named_operation> a,
                                    const std::vector<named_operation> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
#endif

width_lanes lanes_at(vector_width w)
{
    switch (w) {
    case vector_width::portable:
        return {lanes_portable::count, at_portable::alike_operations<lanes_portable>()};
#if defined(__x86_64__) || defined(__i386__)
    case vector_width::sse2:
        return {lanes_sse2::count, joined(at_sse2::alike_operations<lanes_sse2>(),
                                          at_sse2::mask_operations<lanes_sse2>())};
    case vector_width::avx2:
        return {lanes_avx2::count, joined(at_avx2::alike_operations<lanes_avx2>(),
                                          at_avx2::mask_operations<lanes_avx2>())};
#endif
#if defined(__x86_64__)
    case vector_width::avx512:
        return {lanes_avx512::count, joined(at_avx512::alike_operations<lanes_avx512>(),
                                            at_avx512::mask_operations<lanes_avx512>())};
#endif
    default:
        return {0, {}};
    }
}

// The lane values the operations meet at their edges: 0 and 255, either side of 128 (where a
// signed comparison turns), the digits' bounds as bytes and less '0', and the pairs' (18).
constexpr unsigned char edge_values[] = {0,   1,   8,   9,   10,  18,  19,  '0' - 1, '0',
                                         '9', ':', 126, 127, 128, 129, 254, 255};
constexpr std::size_t edges = std::size(edge_values);

// Operands of count lanes: every pair of edge values in some lane, with a and b in every order;
// then for each edge value n, b all n (the bound of above and none_above) and a every edge
// value, every one up to n, and those with one above n.
std::vector<std::pair<std::vector<unsigned char>, std::vector<unsigned char>>>
lane_operands(unsigned count)
{
    std::vector<std::pair<std::vector<unsigned char>, std::vector<unsigned char>>> all;
    for (std::size_t k = 0; k * count < edges * edges; ++k) {
        std::vector<unsigned char> a(count);
        std::vector<unsigned char> b(count);
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t pair = (k * count + j) % (edges * edges);
            a[j] = edge_values[pair % edges];
            b[j] = edge_values[pair / edges];
        }
        all.emplace_back(a, b);
    }
    for (const unsigned char n : edge_values) {
        std::vector<unsigned char> a(count);
        for (std::size_t j = 0; j < count; ++j) {
            a[j] = edge_values[(j + n) % edges];
        }
        all.emplace_back(a, std::vector<unsigned char>(count, n));
        for (std::size_t j = 0; j < count; ++j) {
            a[j] = std::min(edge_values[j % edges], n);
        }
        all.emplace_back(a, std::vector<unsigned char>(count, n));
        if (n < 255) {
            a[count / 2] = static_cast<unsigned char>(n + 1);
            all.emplace_back(a, std::vector<unsigned char>(count, n));
        }
    }
    return all;
}

// Masks of carries: none, every lane (and the bits above the lanes), every other, the first
// and the last lane, and a mixed one.
constexpr std::uint64_t carry_bits[] = {0,
                                        ~std::uint64_t{0},
                                        0x5555555555555555,
                                        0xaaaaaaaaaaaaaaaa,
                                        1,
                                        std::uint64_t{1} << 15,
                                        std::uint64_t{1} << 31,
                                        std::uint64_t{1} << 63,
                                        0x9e3779b97f4a7c15};

class lanes_of : public testing::TestWithParam<vector_width>
{
  protected:
    void SetUp() override
    {
        if (!width_supported(GetParam())) {
            GTEST_SKIP() << skipped_because(GetParam());
        }
    }
};

TEST_P(lanes_of, do_as_the_scalar_rules)
{
    const width_lanes lanes = lanes_at(GetParam());
    ASSERT_FALSE(lanes.operations.empty());
    const unsigned count = lanes.count;
    for (const named_operation &op : lanes.operations) {
        SCOPED_TRACE(op.name);
        const named_rule *const rule =
            std::find_if(std::begin(lane_rules), std::end(lane_rules),
                         [&](const named_rule &r) { return std::string(r.name) == op.name; });
        ASSERT_NE(rule, std::end(lane_rules));
        for (const auto &[a, b] : lane_operands(count)) {
            for (const std::uint64_t bits : carry_bits) {
                std::vector<unsigned char> expected(count, '#');
                std::vector<char> out(count, '#');
                std::uint64_t expected_mask = 0;
                std::uint64_t mask = 0;
                rule->run(count, a.data(), b.data(), bits, expected.data(), expected_mask);
                op.run(reinterpret_cast<const char *>(a.data()),
                       reinterpret_cast<const char *>(b.data()), bits, out.data(), mask);
                ASSERT_EQ(std::vector<unsigned char>(out.begin(), out.end()), expected)
                    << "a " << testing::PrintToString(a) << " b " << testing::PrintToString(b)
                    << " bits " << bits;
                ASSERT_EQ(mask, expected_mask)
                    << "a " << testing::PrintToString(a) << " b " << testing::PrintToString(b);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(each_width, lanes_of, testing::ValuesIn(all_widths), width_of);

} // namespace
