#include "read_operand.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

// The digits of a decimal text as the array holds them, most significant last.
std::vector<std::int32_t> units_first(const std::string &text)
{
    std::vector<std::int32_t> digits;
    for (std::size_t k = text.size(); k > 0; --k) {
        digits.push_back(text[k - 1] - '0');
    }
    return digits;
}

struct case_of_reading {
    std::string input;
    std::vector<std::string> tokens; // read one after the other
    std::string rest;                // what the input still holds afterwards
};

TEST(read_operand, reads_decimal_tokens_as_the_string_conversion_does)
{
    const std::string longer_than_a_block = std::string(300000, '1') + std::string(400000, '2');
    const std::vector<case_of_reading> cases = {
        {"123\n456\n", {"123", "456"}, "\n"},
        {"123 456", {"123"}, " 456"},
        {" \t\n\v\f\r\n42\tx", {"42"}, "\tx"},
        {"", {"", ""}, ""},
        {" \n\n", {""}, ""},
        {"007", {"007", ""}, ""},
        {longer_than_a_block + "\n1 2", {longer_than_a_block, "1"}, " 2"},
        {std::string(300000, ' ') + "5", {"5"}, ""},
    };
    for (const case_of_reading &c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        const scratch_file f(c.input);
        input in;
        in.fd = f.descriptor();
        for (const std::string &expected : c.tokens) {
            digit_buffer digits;
            ASSERT_EQ(read_operand(in, digits), reading::ok);
            EXPECT_EQ(std::vector<std::int32_t>(digits.data, digits.data + digits.size),
                      units_first(expected));
        }
        EXPECT_EQ(rest_of(in), c.rest);
    }
}

TEST(read_operand, rejects_any_character_but_the_digits_0_to_9)
{
    using namespace std::string_literals;
    for (const std::string &token :
         {"a"s, "-1"s, "+1"s, "1.5"s, "12x"s, "/"s, ":"s, "\x80"s, "\xca\xe4"s, "1"s + '\0' + "2",
          std::string(70000, '3') + "x"}) {
        SCOPED_TRACE(token.substr(0, 20));
        const scratch_file f(token + " 1");
        input in;
        in.fd = f.descriptor();
        digit_buffer digits;
        EXPECT_EQ(read_operand(in, digits), reading::not_decimal);
    }
}

TEST(read_operand, reports_a_read_error)
{
#ifdef _WIN32
    GTEST_SKIP() << "no descriptor here is sure to fail when read";
#else
    // A descriptor opened for writing only fails when read.
    input in;
    in.fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(in.fd, 0);
    digit_buffer digits;
    EXPECT_EQ(read_operand(in, digits), reading::failed);
    close(in.fd);
#endif
}

TEST(extend_with_zeros, fills_the_elements_beyond_the_digits)
{
    const scratch_file f("123");
    input in;
    in.fd = f.descriptor();
    digit_buffer digits;
    ASSERT_EQ(read_operand(in, digits), reading::ok);
    extend_with_zeros(digits, 200);
    ASSERT_GE(digits.capacity, 200U);
    EXPECT_EQ(std::vector<std::int32_t>(digits.data, digits.data + 200), [] {
        std::vector<std::int32_t> expected(200, 0);
        expected[0] = 3;
        expected[1] = 2;
        expected[2] = 1;
        return expected;
    }());
}

} // namespace
