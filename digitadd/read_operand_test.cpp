/*
 * Writes each case to a scratch file, opens it as an input both mapped and read into a buffer, and
 * checks the tokens, the verdict on their characters and what stays unread. Two further tests,
 * left out or skipped on Windows, cover a descriptor that cannot be read and a mapped file cut
 * short before the scan.
 */
#include "read_operand.hpp"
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
    // An empty string stands for input that ends before a token: reading::ok with length 0.
    std::vector<std::string> tokens; // read one after the other
    // Starts with the white space that ended the last token, as that stays unread.
    std::string rest;                // what the next reader of the file gets
};

TEST(read_operand, reads_tokens_as_the_string_conversion_does)
{
    // 700000 digits against a first buffer of 65536 bytes, so the token outlives several reallocs
    // when read.
    const std::string longer_than_a_read = std::string(300000, '1') + std::string(400000, '2');
    std::vector<reading_case> cases = {
        {"123\n456\n", {"123", "456"}, "\n"},
        {"123 456", {"123"}, " 456"},
        {" \t\n\v\f\r\n42\tx", {"42"}, "\tx"},
        {"", {"", ""}, ""},
        {" \n\n", {""}, ""},
        {"007", {"007", ""}, ""},
        {longer_than_a_read + "\n1 2\nline 3\n", {longer_than_a_read, "1"}, " 2\nline 3\n"},
        {std::string(300000, ' ') + "5", {"5"}, ""},
    };
    // Operands of every length around the eight-byte steps, ended by white space or the end.
    for (std::size_t length = 1; length <= 70; ++length) {
        // Lengths up to 70 fall on both sides of the scan's 64-byte block.
        const std::string t(length, '8');
        cases.push_back({t + " 1234567", {t, "1234567"}, ""});
        cases.push_back({"1 " + t, {"1", t}, ""});
    }
    // An operand that ends one byte before the end of the first read, one at it, one after.
    for (std::size_t length = (1 << 16) - 1; length <= (1 << 16) + 1; ++length) {
        // With 65536 digits the first buffer can fill without showing the token's end, so only
        // another fill finds the blank.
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
                operand o;
                ASSERT_EQ(read_operand(in, o), reading::ok);
                // Copied out before the next read_operand, whose fill may move the buffer.
                EXPECT_EQ(std::string(digits_of(in, o), o.length), expected);
            }
            EXPECT_EQ(left_unread(in, f), c.rest);
        }
    }
}

TEST(read_operand, rejects_any_character_but_the_digits_0_to_9)
{
    using namespace std::string_literals;
    // Slash and colon are the neighbours of '0' and '9'. The zero byte and \x01 lie below blank
    // but end no token. The x after 70000 digits lies beyond the first 65536 bytes.
    std::vector<std::string> tokens = {"a"s,
                                       "-1"s,
                                       "+1"s,
                                       "1.5"s,
                                       "12x"s,
                                       "/"s,
                                       ":"s,
                                       "\x80"s,
                                       "\xca\xe4"s,
                                       "1"s + '\0' + "2",
                                       "\x01"s,
                                       "1\x7f"s,
                                       std::string(70000, '3') + "x"};
    // A stranger at every place of a token longer than the steps of the scan.
    for (std::size_t at = 0; at < 70; ++at) {
        // Places 0 to 63 meet the block test, 64 to 69 the byte loop. Less '0', a slash wraps to
        // 255 and a colon gives 10, both above 9.
        std::string t(70, '5');
        t[at] = at % 2 == 0 ? '/' : ':';
        tokens.push_back(t);
    }
    for (const way w : {way::mapped, way::read}) {
        for (const std::string &token : tokens) {
            SCOPED_TRACE(token.substr(0, 20));
            const scratch_file f(token + " 1");
            input in;
            open_as(in, f, w);
            operand o;
            EXPECT_EQ(read_operand(in, o), reading::not_decimal);
        }
    }
}

TEST(read_operand, reports_a_read_error)
{
#ifdef _WIN32
    GTEST_SKIP() << "no descriptor here is sure to fail when read";
#else
    // A descriptor opened for writing only fails when read.
    input in;
    open_input(in, open("/dev/null", O_WRONLY));
    // Reading descriptor -1 would fail too, and the test would pass without a real descriptor.
    ASSERT_GE(in.fd, 0);
    operand o;
    EXPECT_EQ(read_operand(in, o), reading::failed);
    // The input's destructor frees its buffer but leaves the descriptor open.
    close(in.fd);
#endif
}

#ifndef _WIN32
TEST(read_operand_death, ends_the_run_when_a_mapped_file_is_cut)
{
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    EXPECT_EXIT(
        {
            input in;
            open_input(in, f.descriptor());
            if (!in.mapped || ftruncate(f.descriptor(), 0) != 0) {
                // Status 2 means the setup failed and 3 that the scan met no fault, so 1 is left
                // to the SIGBUS handler.
                std::_Exit(2);
            }
            operand o;
            read_operand(in, o);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "^digitadd: standard input changed while it was read\n$");
}
#endif

} // namespace
