#include "decimal_text.hpp"

#include <gtest/gtest.h>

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

std::string nines(std::size_t count)
{
    return std::string(count, '9');
}

// A 1 followed by count copies of digit, the very last one replaced by last if given.
std::string one_then(std::size_t count, char digit, char last = '\0')
{
    std::string text(count + 1, digit);
    text.front() = '1';
    if (last != '\0') {
        text.back() = last;
    }
    return text;
}

using adder = void (*)(char *, char *, char *);

// Adds in buffers sized exactly as the callers size them, with guard bytes behind the sum so
// that a write past its room shows; checks that a and b read as before.
std::string add_with(adder add, std::string a, std::string b)
{
    const std::string a_before = a;
    const std::string b_before = b;
    const std::size_t room = std::max(a.size(), b.size()) + 2;
    std::vector<char> sum(room + 8, '#');
    add(a.data(), b.data(), sum.data());
    EXPECT_EQ(a, a_before) << "a must read as before";
    EXPECT_EQ(b, b_before) << "b must read as before";
    std::string text(sum.data());
    for (std::size_t i = text.size() + 1; i < sum.size(); ++i) {
        EXPECT_EQ(sum[i], '#') << "byte " << i << " after the terminator was written";
    }
    return text;
}

// The sum by every way of adding, which must agree.
std::string add(const std::string &a, const std::string &b)
{
    std::string plain = add_with(add_decimal_texts_plain, a, b);
    EXPECT_EQ(add_with(add_decimal_texts_fast, a, b), plain) << "the fast path differs";
    EXPECT_EQ(add_with(add_decimal_texts, a, b), plain);
    return plain;
}

TEST(add_decimal_texts, adds_digit_texts_and_restores_the_operands)
{
    const std::vector<addition> cases = {
        {"123", "456", "579"},
        {"99", "1", "100"},
        {"1", "99", "100"},
        {"5", "5", "10"},
        {"0", "0", "0"},
        {"007", "1", "008"},
        {"1", "007", "008"},
        {"", "123", "123"},
        {"123", "", "123"},
        {"", "", ""},
        {"7", "", "7"},
        {nines(20), "1", one_then(20, '0')},
        {"1", nines(500), one_then(500, '0')},
        {nines(500), nines(500), one_then(500, '9', '8')},
        {"98765432109876543210", "12345678901234567890", "111111111011111111100"},
    };
    for (const addition &c : cases) {
        SCOPED_TRACE("a=" + c.a + " b=" + c.b);
        EXPECT_EQ(add(c.a, c.b), c.sum);
    }
}

// Characters other than digits enter the arithmetic through their codes as signed 8-bit
// values, on every platform.
TEST(add_decimal_texts, gives_the_defined_result_for_other_characters)
{
    const std::vector<addition> cases = {
        {"a", "1", "50"},    {"-", "1", "."},
        {"\x80", "1", "+"},  // -128 + 49 - 96 = -175: digit -5, carry -17, dropped
        {"z", "z", ">8"},    // 122 + 122 - 96 = 148: digit 8, carry 14 written as '>'
        {"1\xff", "", "-'"}, // -1 - 48 = -49: digit -9, carry -4; then 49 - 4 - 48 = -3
    };
    for (const addition &c : cases) {
        SCOPED_TRACE("a=" + c.a + " b=" + c.b);
        EXPECT_EQ(add(c.a, c.b), c.sum);
    }
}

// Operands of random lengths around the eight-character steps, mostly digits with runs of
// nines for long carries, sprinkled with other bytes (0x80 and above too), either the longer.
TEST(add_decimal_texts, fast_path_gives_the_bytes_of_the_plain_rule)
{
    std::mt19937 random(20261221);
    const auto pick = [&](unsigned below) {
        return std::uniform_int_distribution<unsigned>(0, below - 1)(random);
    };
    const auto operand = [&]() {
        const std::size_t length = pick(4) == 0 ? pick(2000) : pick(40);
        const unsigned other_one_in = pick(3) == 0 ? 4 : 200;
        const unsigned nine_one_in = pick(2) == 0 ? 2 : 10;
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            char c = static_cast<char>('0' + pick(10));
            if (pick(nine_one_in) == 0) {
                c = '9';
            }
            if (pick(other_one_in) == 0) {
                c = static_cast<char>(1 + pick(255)); // any byte but the terminator
            }
            text.push_back(c);
        }
        return text;
    };
    for (int run = 0; run < 20000; ++run) {
        const std::string a = operand();
        const std::string b = operand();
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string plain = add_with(add_decimal_texts_plain, a, b);
        ASSERT_EQ(add_with(add_decimal_texts_fast, a, b), plain) << "a=" << a << " b=" << b;
    }
}

TEST(reverse_text, reverses_in_place_and_keeps_the_terminator)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""}, {"7", "7"}, {"12", "21"}, {"123", "321"}, {"1234", "4321"}, {"0012", "2100"},
    };
    for (const auto &[text, reversed] : cases) {
        SCOPED_TRACE(text);
        std::string buffer = text + '\0' + "tail";
        reverse_text(buffer.data());
        EXPECT_EQ(buffer, reversed + '\0' + "tail");
    }
}

} // namespace
