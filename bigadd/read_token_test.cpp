#include "read_token.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct closer {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using file = std::unique_ptr<std::FILE, closer>;

// A stream holding input, read from its start.
file stream_of(const std::string &input)
{
    file f(std::tmpfile());
    EXPECT_NE(f, nullptr);
    std::fwrite(input.data(), 1, input.size(), f.get());
    std::rewind(f.get());
    return f;
}

std::string rest_of(std::FILE *f)
{
    std::string rest;
    for (int c = std::getc(f); c != EOF; c = std::getc(f)) {
        rest.push_back(static_cast<char>(c));
    }
    return rest;
}

struct reading {
    std::string input;
    std::string token;
    std::string rest; // what the stream still holds afterwards
};

TEST(read_token, reads_one_token_as_the_string_conversion_does)
{
    using namespace std::string_literals;
    const std::vector<reading> cases = {
        {"123\n456\n", "123", "\n456\n"},
        {"123 456", "123", " 456"},
        {" \t\n\v\f\r\n42\tx", "42", "\tx"},
        {"", "", ""},
        {" \n\n", "", ""},
        {"12345", "12345", ""},
        {"\xca\xe4-a\x80 z", "\xca\xe4-a\x80", " z"},
        {"1\0"s
         "2 3",
         "1\0"s
         "2",
         " 3"},
        {std::string(100000, '7') + "\n", std::string(100000, '7'), "\n"},
    };
    for (const reading &c : cases) {
        SCOPED_TRACE(c.input.substr(0, 20));
        const file f = stream_of(c.input);
        std::string token = "left over";
        EXPECT_TRUE(read_token(f.get(), token));
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(rest_of(f.get()), c.rest);
    }
}

TEST(read_token, reports_a_read_error)
{
#ifdef _WIN32
    GTEST_SKIP() << "msvcrt takes reading a write-only stream for end of input";
#else
    // A stream opened for writing only fails when read.
    const file write_only(std::fopen("/dev/null", "w"));
    ASSERT_NE(write_only, nullptr);
    std::string token;
    EXPECT_FALSE(read_token(write_only.get(), token));
    EXPECT_EQ(token, "");
#endif
}

} // namespace
