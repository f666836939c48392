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

struct reading_case {
    std::string input;
    std::vector<std::string> tokens; // read one after the other
    std::string rest;                // what the next reader of the file gets
};

TEST(read_token, reads_tokens_as_the_string_conversion_does)
{
    using namespace std::string_literals;
    const std::string longer_than_a_read(700000, '7');
    std::vector<reading_case> cases = {
        {"123\n456\n", {"123", "456"}, "\n"},
        {"123 456", {"123"}, " 456"},
        {" \t\n\v\f\r\n42\tx", {"42"}, "\tx"},
        {"", {"", ""}, ""},
        {" \n\n", {""}, ""},
        {"12345", {"12345", ""}, ""},
        {"\xca\xe4-a\x80 z", {"\xca\xe4-a\x80", "z"}, ""},
        {"1"s + '\0' + "2 3", {"1"s + '\0' + "2"}, " 3"},
        {"1\x01\x1f\x7f 2", {"1\x01\x1f\x7f", "2"}, ""},
        {longer_than_a_read + "\n1 2\nline 3\n", {longer_than_a_read, "1"}, " 2\nline 3\n"},
        {std::string(300000, ' ') + "5", {"5"}, ""},
    };
    // Tokens of every length around the eight-byte steps, ended by white space or the end.
    for (std::size_t length = 1; length <= 17; ++length) {
        const std::string t(length, '8');
        cases.push_back({t + " 7", {t, "7"}, ""});
        cases.push_back({"1 " + t, {"1", t}, ""});
    }
    // An operand that ends one byte before the end of the first read, one at it, one after.
    for (std::size_t length = (1 << 16) - 1; length <= (1 << 16) + 1; ++length) {
        const std::string t(length, '4');
        cases.push_back({t + " 1234567\nrest", {t, "1234567"}, "\nrest"});
    }
    for (const way w : {way::mapped, way::read}) {
        for (const reading_case &c : cases) {
            SCOPED_TRACE((w == way::mapped ? "mapped: " : "read: ") + c.input.substr(0, 20));
            const scratch_file f(c.input);
            input in;
            open_as(in, f, w);
            for (const std::string &expected : c.tokens) {
                token t;
                ASSERT_EQ(read_token(in, t), reading::ok);
                EXPECT_EQ(std::string(text_of(in, t), t.length), expected);
            }
            EXPECT_EQ(left_unread(in, f), c.rest);
        }
    }
}

TEST(read_token, tells_whether_a_token_is_all_digits)
{
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"0123456789", true},
        {std::string(1000, '9'), true},
        {"abcdefgh" + std::string(593, '0'), false},
        {std::string(16, '0') + "/" + std::string(16, '0'), false},
        {std::string(16, '0') + ":" + std::string(16, '0'), false},
        {std::string(5, '0') + "\x80" + std::string(16, '0'), false},
        {std::string(7, '1') + "\xb9", false},
        {std::string(8, '1') + "\xba", false},
        {"12345678" + "\0"s + "1234567", false},
        {"1234567a", false},
        {"a1234567", false},
    };
    for (const way w : {way::mapped, way::read}) {
        for (const auto &[text, all_digits] : cases) {
            SCOPED_TRACE(text.substr(0, 20));
            const scratch_file f(text + "\n");
            input in;
            open_as(in, f, w);
            token t;
            ASSERT_EQ(read_token(in, t), reading::ok);
            EXPECT_EQ(t.length, text.size());
            EXPECT_EQ(t.all_digits, all_digits);
        }
    }
}

TEST(read_token, reports_a_read_error)
{
#ifdef _WIN32
    GTEST_SKIP() << "no descriptor here is sure to fail when read";
#else
    // A descriptor opened for writing only fails when read.
    input in;
    open_input(in, open("/dev/null", O_WRONLY));
    ASSERT_GE(in.fd, 0);
    token t;
    EXPECT_EQ(read_token(in, t), reading::failed);
    close(in.fd);
#endif
}

#ifndef _WIN32
TEST(read_token_death, ends_the_run_when_a_mapped_file_is_cut)
{
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    EXPECT_EXIT(
        {
            input in;
            open_input(in, f.descriptor());
            if (!in.mapped || ftruncate(f.descriptor(), 0) != 0) {
                std::_Exit(2);
            }
            token t;
            read_token(in, t);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "^bigadd: standard input changed while it was read\n$");
}
#endif

} // namespace
