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
        {"1"s + '\0' + "2 3", {"1", "3"}, ""},
        {"1"s + '\0' + std::string(300000, 'x') + " 3 4", {"1", "3"}, " 4"},
        {"1\x01\x1f\x7f 2", {"1\x01\x1f\x7f", "2"}, ""},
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

// The first two tokens of text, split as the string conversion splits them.
std::vector<std::string> two_tokens(const std::string &text)
{
    const auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::vector<std::string> tokens(2);
    std::size_t i = 0;
    for (std::string &t : tokens) {
        while (i < text.size() && white(text[i])) {
            ++i;
        }
        while (i < text.size() && !white(text[i])) {
            t += text[i++];
        }
    }
    return tokens;
}

bool is_decimal(const std::string &t)
{
    return t.find_first_not_of("0123456789") == std::string::npos;
}

// Tokens of every length up to past two blocks of the scan, with a byte at every position
// that is no digit: the bytes either side of the digits, the zero byte, bytes above 0x7f,
// and white space, which splits the token. Each ended by white space or by the end of input.
TEST(read_token, finds_each_token_and_whether_it_is_all_digits)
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
                        const std::vector<std::string> expected = two_tokens(contents);
                        for (const std::string &e : expected) {
                            token t;
                            ASSERT_EQ(read_token(in, t), outcome::ok);
                            // The text ends at a zero byte.
                            ASSERT_EQ(text_of(in.bytes(), t.begin, t.length),
                                      e.substr(0, e.find('\0')));
                            ASSERT_EQ(t.all_digits, is_decimal(e));
                        }
                    }
                }
            }
        }
    }
}

// A token that ends where a readable page ends: the scan must not read a byte past it.
TEST(text_end, reads_nothing_past_the_end)
{
    for (std::size_t length = 0; length <= 200; ++length) {
        for (const char last : {'5', 'x'}) {
            std::string text(length, '5');
            if (length > 0) {
                text.back() = last;
            }
            SCOPED_TRACE("length " + std::to_string(length) + " ending " + last);
            const guarded_bytes bytes(text);
            bool plain_digits = true;
            EXPECT_EQ(text_end_plain(bytes.data(), 0, length, plain_digits), length);
            EXPECT_EQ(plain_digits, length == 0 || last == '5');
            for (const vector_width w : widths_here()) {
                bool fast_digits = true;
                EXPECT_EQ(for_tests::text_end(bytes.data(), 0, length, fast_digits, w), length)
                    << width_name(w);
                EXPECT_EQ(fast_digits, plain_digits) << width_name(w);
            }
        }
    }
}

// Runs of digits across several blocks of the scan from any start, with a stranger (a byte
// either side of the digits, a control byte, 0x7f, from 0x80 up, white space or the zero
// byte) at any place: each width as the plain rule.
TEST(text_end, gives_the_end_of_the_plain_rule_at_every_width)
{
    const std::string strangers = odd_bytes();
    for (const std::size_t start : {0U, 1U, 31U}) {
        for (std::size_t at = 0; at <= 3 * 64 + 2; ++at) {
            for (const char stranger : strangers) {
                std::string text(start + std::size_t{3 * 64 + 2}, '8');
                text[std::min(start + at, text.size() - 1)] = stranger;
                bool plain_digits = true;
                const std::size_t plain =
                    text_end_plain(text.data(), start, text.size(), plain_digits);
                for (const vector_width w : widths_here()) {
                    SCOPED_TRACE(std::string(width_name(w)) + ": from " + std::to_string(start) +
                                 ", byte " + std::to_string(static_cast<unsigned char>(stranger)) +
                                 " at " + std::to_string(at));
                    bool fast_digits = true;
                    EXPECT_EQ(for_tests::text_end(text.data(), start, text.size(), fast_digits, w),
                              plain);
                    EXPECT_EQ(fast_digits, plain_digits);
                }
            }
        }
    }
}

// Runs of digits, long ones too, with several odd bytes each, close together or far apart:
// each width as the plain rule, from several starts.
TEST(text_end, gives_the_end_of_the_plain_rule_with_several_strangers)
{
    const std::vector<std::string> runs = runs_with_odd_bytes();
    for (std::size_t run = 0; run < runs.size(); ++run) {
        const std::string &text = runs[run];
        for (const std::size_t start : {0U, 1U, 31U}) {
            bool plain_digits = true;
            const std::size_t plain = text_end_plain(text.data(), start, text.size(), plain_digits);
            for (const vector_width w : widths_here()) {
                SCOPED_TRACE(std::string(width_name(w)) + ": run " + std::to_string(run) +
                             " from " + std::to_string(start));
                bool fast_digits = true;
                EXPECT_EQ(for_tests::text_end(text.data(), start, text.size(), fast_digits, w),
                          plain);
                EXPECT_EQ(fast_digits, plain_digits);
            }
        }
    }
}

// Read as it comes, the white space before a token and the rest of a token after its first
// zero byte are not held, however long: a few reads' worth of room suffices. They still
// count for what the next reader of the file gets.
TEST(read_token, holds_no_bytes_that_never_matter)
{
    using namespace std::string_literals;
    const std::string many(std::size_t{8} << 20, ' ');
    const std::string junk(std::size_t{8} << 20, '\0');
    const std::vector<reading_case> cases = {
        {many + "1" + many + "2 rest", {"1", "2"}, " rest"},
        {"1"s + junk + " 2" + '\0' + junk + " rest", {"1", "2"}, " rest"},
    };
    for (const reading_case &c : cases) {
        const scratch_file f(c.input);
        input in;
        in.open(f.descriptor(), input_way::read);
        std::vector<token> tokens(c.tokens.size());
        for (token &t : tokens) {
            ASSERT_EQ(read_token(in, t), outcome::ok);
        }
        EXPECT_LE(in.storage().size(), std::size_t{1} << 18);
        const std::string rest = left_unread(in, f);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(text_of(in.bytes(), tokens[i].begin, tokens[i].length), c.tokens[i]);
        }
        EXPECT_EQ(rest, c.rest);
    }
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
