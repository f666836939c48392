// Tests of the token scan, from a file mapped and read, and of the scan's edges.
#include "input/input.hpp"
#include "input_texts.hpp"
#include "odd_bytes.hpp"
#include "read_token.hpp"
#include "test_files.hpp"
#include "vector_widths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

constexpr input_way both_ways[] = {input_way::best, input_way::read};

std::string way_name(input_way w)
{
    return w == input_way::read ? "read: " : "mapped: ";
}

struct reading_case {
    std::string input;
    std::vector<std::string> tokens; // read one after the other
    std::string rest;                // what the next reader of the file gets
};

TEST(read_token, reads_tokens_as_the_string_conversion_does)
{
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
    // An operand that ends one byte before the end of the first read, one at it, one after.
    for (std::size_t length = (1 << 16) - 1; length <= (1 << 16) + 1; ++length) {
        const std::string t(length, '4');
        cases.push_back({t + " 1234567\nrest", {t, "1234567"}, "\nrest"});
    }
    for (const input_way w : both_ways) {
        for (const reading_case &c : cases) {
            SCOPED_TRACE(way_name(w) + c.input.substr(0, 20));
            const scratch_file f(c.input);
            input in;
            in.open(f.descriptor(), w);
            std::vector<token> tokens(c.tokens.size());
            for (token &t : tokens) {
                ASSERT_EQ(read_token(in, t), outcome::ok);
            }
            const std::string rest = left_unread(in, f);
            for (std::size_t i = 0; i < tokens.size(); ++i) {
                EXPECT_EQ(text_of(in.bytes(), tokens[i].begin, tokens[i].length), c.tokens[i]);
            }
            EXPECT_EQ(rest, c.rest);
        }
    }
}

// The first two tokens of text, split as the string conversion splits them, each with the
// offset of its first character.
std::vector<std::pair<std::size_t, std::string>> two_tokens(const std::string &text)
{
    const auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::vector<std::pair<std::size_t, std::string>> tokens(2);
    std::size_t i = 0;
    for (auto &[begin, t] : tokens) {
        while (i < text.size() && white(text[i])) {
            ++i;
        }
        begin = i;
        while (i < text.size() && !white(text[i])) {
            t += text[i++];
        }
    }
    return tokens;
}

// Tokens of every length up to past two blocks of the scan, with a byte at every position
// that is no digit: the bytes either side of the digits, the zero byte and bytes above 0x7f,
// which make the token no decimal number, found at that very byte, and white space, which
// splits it. Each ended by white space or by the end of input.
TEST(read_token, takes_digits_only_and_ends_at_white_space)
{
    using namespace std::string_literals;
    const std::string strangers = "/:\0\x80\xff "s;
    const scratch_file f;
    for (const input_way w : both_ways) {
        for (std::size_t length = 1; length <= 129; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                if (!position_tried(at, length)) {
                    continue;
                }
                for (const char stranger : strangers) {
                    std::string text(length, '7');
                    if (at < length) {
                        text[at] = stranger;
                    } else if (stranger != '/') {
                        continue; // at == length: the digits alone, once
                    }
                    for (const std::string &after : {" 12"s, ""s}) {
                        const std::string contents = text + after;
                        SCOPED_TRACE(way_name(w) + "length " + std::to_string(length) + ", byte " +
                                     std::to_string(static_cast<unsigned char>(stranger)) + " at " +
                                     std::to_string(at) + (after.empty() ? ", at the end" : ""));
                        f.reset(contents);
                        input in;
                        in.open(f.descriptor(), w);
                        for (const auto &[begin, expected] : two_tokens(contents)) {
                            token t;
                            const std::size_t digits = expected.find_first_not_of("0123456789");
                            if (digits != std::string::npos) {
                                ASSERT_EQ(read_token(in, t), outcome::ok);
                                ASSERT_FALSE(t.all_digits);
                                ASSERT_EQ(in.used(), begin + digits) << "read past the stranger";
                                break;
                            }
                            ASSERT_EQ(read_token(in, t), outcome::ok);
                            ASSERT_TRUE(t.all_digits);
                            ASSERT_EQ(text_of(in.bytes(), t.begin, t.length), expected);
                        }
                    }
                }
            }
        }
    }
}

// A token that ends where a readable page ends: the scan must not read a byte past it.
TEST(digits_end, reads_nothing_past_the_end)
{
    for (std::size_t length = 0; length <= 200; ++length) {
        for (const char last : {'5', 'x'}) {
            std::string text(length, '5');
            if (length > 0) {
                text.back() = last;
            }
            SCOPED_TRACE("length " + std::to_string(length) + " ending " + last);
            const guarded_bytes bytes(text);
            const std::size_t expected = length > 0 && last == 'x' ? length - 1 : length;
            EXPECT_EQ(digits_end_plain(bytes.data(), 0, length), expected);
            for (const vector_width w : widths_here()) {
                EXPECT_EQ(for_tests::digits_end(bytes.data(), 0, length, w), expected)
                    << width_name(w);
            }
        }
    }
}

// Runs of digits across several blocks of the scan from any start, with a byte that is no
// digit (either side of the digits, a control byte, 0x7f, from 0x80 up, white space or the
// zero byte) at any place: each width as the plain rule.
TEST(digits_end, gives_the_end_of_the_plain_rule_at_every_width)
{
    const std::string strangers = odd_bytes();
    for (const std::size_t start : {0U, 1U, 31U}) {
        for (std::size_t at = 0; at <= 3 * 64 + 2; ++at) {
            for (const char stranger : strangers) {
                std::string text(start + std::size_t{3 * 64 + 2}, '8');
                text[std::min(start + at, text.size() - 1)] = stranger;
                const std::size_t plain = digits_end_plain(text.data(), start, text.size());
                for (const vector_width w : widths_here()) {
                    EXPECT_EQ(for_tests::digits_end(text.data(), start, text.size(), w), plain)
                        << width_name(w) << ": from " << start << ", byte "
                        << static_cast<unsigned>(static_cast<unsigned char>(stranger)) << " at "
                        << at;
                }
            }
        }
    }
}

// Runs of digits, long ones too, with several odd bytes each, close together or far apart, a
// stretch of them longer than a block of the scan's among them: each width as the plain rule,
// from several starts.
TEST(digits_end, gives_the_end_of_the_plain_rule_with_several_strangers)
{
    const std::vector<std::string> runs = runs_with_odd_bytes();
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const std::string &text = runs[run];
        for (const std::size_t start : {0U, 1U, 31U}) {
            const std::size_t plain = digits_end_plain(text.data(), start, text.size());
            for (const vector_width w : widths_here()) {
                EXPECT_EQ(for_tests::digits_end(text.data(), start, text.size(), w), plain)
                    << width_name(w) << ": run " << run << " from " << start;
            }
        }
    }
}

// A token that is no decimal number is rejected at its first byte: nothing more of it is
// read, however long it is.
TEST(read_token, reads_no_further_than_the_first_stranger)
{
    const scratch_file f(std::string(1 << 20, '\0') + " 1 2");
    input in;
    in.open(f.descriptor(), input_way::read);
    token t;
    EXPECT_EQ(read_token(in, t), outcome::ok);
    EXPECT_FALSE(t.all_digits);
    EXPECT_LT(in.storage().size(), std::size_t{1} << 20);
}

// Read as it comes, the white space before a token is not held, however long: a few reads'
// worth of room suffices. It still counts for what the next reader of the file gets.
TEST(read_token, holds_no_white_space_before_a_token)
{
    const std::string many(std::size_t{8} << 20, ' ');
    const scratch_file f(many + "1" + many + "2 rest");
    input in;
    in.open(f.descriptor(), input_way::read);
    token a;
    token b;
    ASSERT_EQ(read_token(in, a), outcome::ok);
    ASSERT_EQ(read_token(in, b), outcome::ok);
    EXPECT_LE(in.storage().size(), std::size_t{1} << 18);
    const std::string rest = left_unread(in, f);
    EXPECT_EQ(text_of(in.bytes(), a.begin, a.length), "1");
    EXPECT_EQ(text_of(in.bytes(), b.begin, b.length), "2");
    EXPECT_EQ(rest, " rest");
}

// A file handed on by an earlier reader is read from where that reader left it.
TEST(read_token, starts_where_the_file_offset_is)
{
    for (const long offset : {1L, 4095L, 4096L, 4097L, 8197L}) {
        for (const input_way w : both_ways) {
            SCOPED_TRACE(way_name(w) + "offset " + std::to_string(offset));
            const scratch_file f(std::string(static_cast<std::size_t>(offset), '#') +
                                 "123 456\nrest");
            ASSERT_EQ(std::fseek(f.get(), offset, SEEK_SET), 0);
            input in;
            in.open(f.descriptor(), w);
            EXPECT_EQ(is_mapped(in.kept_in()), w == input_way::best);
            token a;
            token b;
            ASSERT_EQ(read_token(in, a), outcome::ok);
            ASSERT_EQ(read_token(in, b), outcome::ok);
            const std::string rest = left_unread(in, f);
            EXPECT_EQ(text_of(in.bytes(), a.begin, a.length), "123");
            EXPECT_EQ(text_of(in.bytes(), b.begin, b.length), "456");
            EXPECT_EQ(rest, "\nrest");
        }
    }
}

TEST(read_token, reports_a_read_error)
{
#ifdef _WIN32
    GTEST_SKIP() << "no descriptor here is sure to fail when read";
#else
    // A descriptor opened for writing only fails when read.
    const int fd = open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    input in;
    in.open(fd);
    token t;
    const outcome o = read_token(in, t);
    EXPECT_EQ(o, outcome::read_failed);
    EXPECT_EQ(o.error, EBADF) << "the cause is the failed read's";
    close(fd);
#endif
}

} // namespace
