#include "read_token.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

struct reading {
    std::string input;
    std::vector<std::string> tokens; // read one after the other
    std::string rest;                // what the input still holds afterwards
};

TEST(read_token, reads_tokens_as_the_string_conversion_does)
{
    using namespace std::string_literals;
    const std::string longer_than_a_block(700000, '7');
    const std::vector<reading> cases = {
        {"123\n456\n", {"123", "456"}, "\n"},
        {"123 456", {"123"}, " 456"},
        {" \t\n\v\f\r\n42\tx", {"42"}, "\tx"},
        {"", {"", ""}, ""},
        {" \n\n", {""}, ""},
        {"12345", {"12345", ""}, ""},
        {"\xca\xe4-a\x80 z", {"\xca\xe4-a\x80", "z"}, ""},
        {"1"s + '\0' + "2 3", {"1"s + '\0' + "2"}, " 3"},
        {longer_than_a_block + "\n1 2", {longer_than_a_block, "1"}, " 2"},
        {std::string(300000, ' ') + "5", {"5"}, ""},
    };
    for (const reading &c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        const scratch_file f(c.input);
        input in;
        in.fd = f.descriptor();
        for (const std::string &expected : c.tokens) {
            text_buffer token;
            ASSERT_TRUE(read_token(in, token));
            EXPECT_EQ(std::string(token.data, token.size), expected);
            EXPECT_EQ(token.data[token.size], '\0');
        }
        EXPECT_EQ(rest_of(in), c.rest);
    }
}

TEST(read_token, reports_a_read_error)
{
#ifdef _WIN32
    GTEST_SKIP() << "no descriptor here is sure to fail when read";
#else
    // A descriptor opened for writing only fails when read.
    input in;
    in.fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(in.fd, 0);
    text_buffer token;
    EXPECT_FALSE(read_token(in, token));
    close(in.fd);
#endif
}

} // namespace
