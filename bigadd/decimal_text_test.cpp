// Tests of the ways of adding decimal texts, which must all give the same bytes.
#include "decimal_sum.hpp"
#include "decimal_text.hpp"
#include "digits/digit_kernels.hpp"
#include "output.hpp"
#include "read_token.hpp"
#include "streamed_sum/streamed_sum.hpp"
#include "streamed_sums.hpp"
#include "test_files.hpp"
#include "unheld_changes.hpp"
#include "vector_widths.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// Adds in buffers sized exactly as the callers size them, with guard bytes behind the sum so
// that a write past its room shows; checks that a and b read as before.
template <typename adder> std::string add_with(adder add, std::string a, std::string b)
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

// The sum from the right, on the texts' lengths: a loop over the bytes, at no vector width.
void from_the_right(char *a, char *b, char *sum)
{
    for_tests::add_decimal_texts_from_the_right(a, std::strlen(a), b, std::strlen(b), sum);
}

bool is_all_digits(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text of token t: up to its first zero byte, as the token scan hands it on.
std::string text_of(const std::string &t)
{
    return t.substr(0, t.find('\0'));
}

// Tokens ta and tb as the token scan hands them on: texts in one run of bytes.
struct scanned {
    std::string bytes;
    token a;
    token b;
    scanned(const std::string &ta, bool a_digits, const std::string &tb, bool b_digits)
        : bytes(ta + tb), a{0, text_of(ta).size(), a_digits}, b{ta.size(), text_of(tb).size(),
                                                                b_digits}
    {
    }
};

// What the program writes after its prompts for the operands a and b as read: the echo lines
// are checked here, and the sum is given.
std::string made_and_written(const std::string &a, const std::string &b)
{
    const scanned s(a, is_all_digits(a), b, is_all_digits(b));
    decimal_sum sum;
    EXPECT_EQ(make_sum({s.bytes}, s.a, s.b, sum), outcome::ok);
    const scratch_file out;
    EXPECT_EQ(write_run(sum, out.get()), outcome::ok);
    const std::string written = out.contents();
    const std::string echo = "a:" + text_of(a) + line_end + "b:" + text_of(b) + line_end + "a+b:";
    EXPECT_EQ(written.substr(0, echo.size()), echo) << "the echo differs";
    const std::size_t end = std::strlen(line_end);
    EXPECT_EQ(written.substr(written.size() - end), line_end);
    return written.substr(echo.size(), written.size() - echo.size() - end);
}

// The sum by every way of adding, at every vector width here, which must agree.
std::string add(const std::string &a, const std::string &b)
{
    std::string plain = add_with(add_decimal_texts, a, b);
    EXPECT_EQ(made_and_written(a, b), plain) << "the sum as the program writes it differs";
    EXPECT_EQ(add_with(from_the_right, a, b), plain) << "the sum from the right differs";
    for (const vector_width w : widths_here()) {
        SCOPED_TRACE(width_name(w));
        if (is_all_digits(a) && is_all_digits(b)) {
            EXPECT_EQ(streamed(a, b, w), plain) << "the streamed sum differs";
        }
    }
    return plain;
}

TEST(vector_width, the_best_is_supported_and_the_portable_one_always_is)
{
    EXPECT_TRUE(width_supported(vector_width::portable));
    EXPECT_TRUE(width_supported(best_width()));
    EXPECT_EQ(width_for(wide_from - 1), vector_width::portable);
    EXPECT_EQ(width_for(wide_from), best_width());
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_TRUE(width_supported(vector_width::sse2)); // what every build for x86 is made for
#endif
}

// A set is handed out only at a width the processor has: the width asked for where it has
// it, else the widest narrower one. So every width can be asked for on any processor, and
// the sums made with what it gives are right.
TEST(kernels_for, hands_out_no_width_the_processor_lacks)
{
    for (const vector_width w : all_widths) {
        SCOPED_TRACE(width_name(w));
        const digit_kernels &k = kernels_for(w);
        EXPECT_TRUE(width_supported(k.width));
        EXPECT_LE(static_cast<int>(k.width), static_cast<int>(w));
        if (width_supported(w)) {
            EXPECT_EQ(k.width, w);
        }
        for (vector_width narrower = vector_width::portable; narrower < w;
             narrower = static_cast<vector_width>(static_cast<int>(narrower) + 1)) {
            EXPECT_TRUE(!width_supported(narrower) || k.width >= narrower);
        }
        const std::string a(700, '7');
        const std::string b(300, '2');
        EXPECT_EQ(streamed(a, b, w), digit_by_digit(a, b));
        std::vector<char> sum(a.size() + 2);
        for_tests::add_decimal_texts_from_the_right(a.data(), a.size(), b.data(), b.size(),
                                                    sum.data());
        EXPECT_EQ(std::string(sum.data()), digit_by_digit(a, b));
        bool all_digits = true;
        EXPECT_EQ(for_tests::text_end(a.data(), 0, a.size(), all_digits, w), a.size());
    }
    EXPECT_EQ(kernels_for_count(wide_from - 1).width, vector_width::portable);
    EXPECT_EQ(kernels_for_count(wide_from).width, best_width());
}

TEST(write_sum_streamed, writes_nothing_outside_its_block)
{
    expect_each_block_written_inside_it();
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
        {"a", "1", "50"},
        {"-", "1", "."},
        {"\x80", "1", "+"},  // -128 + 49 - 96 = -175: digit -5, carry -17, dropped
        {"z", "z", ">8"},    // 122 + 122 - 96 = 148: digit 8, carry 14 written as '>'
        {"1\xff", "", "-'"}, // -1 - 48 = -49: digit -9, carry -4; then 49 - 4 - 48 = -3
        // Long enough for the fast paths, whose eight-character steps must not take eight
        // characters other than digits for digits.
        {"abcdefgh" + std::string(593, '0'), "1", "545679006" + std::string(592, '0') + "1"},
        // A byte either side of the digits among nines, copied for the rule and read in
        // place, and a text that ends at a zero byte long before its token does.
        {"1:" + nines(498), nines(500), "120" + nines(497) + "8"},
        {"1:" + nines(598), nines(600), "120" + nines(597) + "8"},
        {"9/" + nines(600), "1", "90" + std::string(600, '0')},
        {std::string("12\0", 3) + std::string(600, '7'), "5", "17"},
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
            if (pick(other_one_in * 8) == 0) {
                text.append(8, static_cast<char>(':' + pick(60))); // a word of them
            }
        }
        text.resize(std::min(text.size(), length));
        return text;
    };
    for (int run = 0; run < 20000; ++run) {
        const std::string a = operand();
        const std::string b = operand();
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string plain = add_with(add_decimal_texts, a, b);
        ASSERT_EQ(add_with(from_the_right, a, b), plain) << "a=" << a << " b=" << b;
    }
}

// Digits only, long enough to cross the blocks that the sum is written in, with runs of nines
// that pass a carry across a block's end and the end of the shorter operand.
TEST(write_sum_streamed, gives_the_bytes_of_the_plain_rule)
{
    constexpr std::size_t block = std::size_t{1} << 16;
    std::mt19937 random(20261222);
    const auto pick = [&](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    const auto length = [&]() {
        switch (pick(3)) {
        case 0:
            return pick(40);
        case 1:
            return block * (1 + pick(2)) + pick(17) - 8;
        default:
            return pick(3 * block);
        }
    };
    const auto operand = [&](std::size_t n) {
        std::string text(n, '0');
        for (char &c : text) {
            c = static_cast<char>('0' + pick(10));
        }
        // A run of nines ending at a block's end, counted from the sum's top, or anywhere.
        if (n > 0) {
            const std::size_t end = pick(2) == 0 ? std::min(n, block) : pick(n + 1);
            const std::size_t begin = end - std::min(end, pick(3) == 0 ? pick(2 * block) : 20);
            std::fill(text.begin() + static_cast<std::ptrdiff_t>(begin),
                      text.begin() + static_cast<std::ptrdiff_t>(end), '9');
        }
        return text;
    };
    for (int run = 0; run < 300; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string a = operand(length());
        std::string b = operand(pick(4) == 0 ? a.size() : length());
        if (pick(4) == 0) {
            // All nines against the other's digits: a carry from the very bottom to the top.
            for (std::size_t k = 1; k <= std::min(a.size(), b.size()); ++k) {
                b[b.size() - k] = static_cast<char>('9' - (a[a.size() - k] - '0'));
            }
        }
        const std::string plain = add_with(add_decimal_texts, a, b);
        for (const vector_width w : widths_here()) {
            ASSERT_EQ(streamed(a, b, w), plain)
                << width_name(w) << ": lengths " << a.size() << " and " << b.size();
        }
    }
}

// Operands that end where a readable page ends, or begin where one begins, so that a read
// past either end faults: lengths around the steps of eight digits and of each vector width,
// pairs of digits that add up to 9, so that the search for a carry runs to the very end, and a
// byte that is no digit for the sum from the right.
TEST(write_sum_streamed, reads_nothing_outside_the_operands)
{
    for (const vector_width w : widths_here()) {
        for (const std::size_t la :
             {1U, 7U, 8U, 9U, 15U, 17U, 31U, 33U, 63U, 65U, 501U, 4095U, 4096U, 70000U}) {
            for (const std::size_t lb : {std::size_t{1}, la - 1, la}) {
                for (const char low : {'4', '8'}) {
                    for (const auto where :
                         {guarded_bytes::guard::after, guarded_bytes::guard::before}) {
                        SCOPED_TRACE(std::string(width_name(w)) + ": lengths " +
                                     std::to_string(la) + " and " + std::to_string(lb) +
                                     (where == guarded_bytes::guard::after ? ", guarded after"
                                                                           : ", guarded before"));
                        std::string a(la, low);
                        const std::string b(lb, static_cast<char>('9' - (low - '0')));
                        const guarded_bytes ga(a, where);
                        const guarded_bytes gb(b, where);
                        std::vector<char> block(std::size_t{1} << 16);
                        const scratch_file out;
                        ASSERT_EQ(for_tests::write_sum_streamed({ga.data(), la}, {gb.data(), lb},
                                                                out.get(), w, block),
                                  input_result::ok);
                        EXPECT_EQ(out.contents(), add_with(add_decimal_texts, a, b));

                        a[la / 2] = 'x';
                        const guarded_bytes gx(a, where);
                        std::vector<char> sum(std::max(la, lb) + 2);
                        for_tests::add_decimal_texts_from_the_right(gx.data(), la, gb.data(), lb,
                                                                    sum.data());
                        EXPECT_EQ(std::string(sum.data()), add_with(add_decimal_texts, a, b));
                    }
                }
            }
        }
    }
}

// A byte that is no longer a digit where the scan found only digits (a mapped input that
// changed): told, and nothing of the block it lies in written.
TEST(write_sum_streamed, tells_a_byte_that_is_no_digit)
{
    constexpr std::size_t block = std::size_t{1} << 16;
    for (const vector_width w : widths_here()) {
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{5}, block - 1, block, 3 * block - 9}) {
            for (const char stranger : {'\0', 'x', '/', ':', '\xb9'}) {
                for (const bool in_a : {true, false}) {
                    SCOPED_TRACE(std::string(width_name(w)) + ": at " + std::to_string(at) +
                                 (in_a ? " of a" : " of b"));
                    std::string a(3 * block, '4');
                    std::string b(3 * block - 8, '5');
                    std::string &changed = in_a ? a : b;
                    changed[std::min(at, changed.size() - 1)] = stranger;
                    std::vector<char> block_of_sum(block);
                    const scratch_file out;
                    EXPECT_EQ(for_tests::write_sum_streamed({a.data(), a.size()},
                                                            {b.data(), b.size()}, out.get(), w,
                                                            block_of_sum),
                              input_result::input_changed);
                    EXPECT_LE(out.contents().size(),
                              std::min(at, changed.size() - 1) / block * block);
                }
            }
        }
    }
}

#ifdef __GLIBC__
TEST(write_run, tells_a_write_that_failed_once)
{
    const std::string a(300000, '1');
    const scanned s(a, true, "2", true);
    decimal_sum sum;
    ASSERT_EQ(make_sum({s.bytes}, s.a, s.b, sum), outcome::ok);
    std::FILE *out = failing_once();
    ASSERT_NE(out, nullptr);
    const outcome o = write_run(sum, out);
    EXPECT_EQ(o, outcome::write_failed);
    EXPECT_EQ(o.error, EAGAIN) << "the cause is the failed write's";
    std::fclose(out);
}
#endif

// Memory that runs out at any allocation of make_sum: each in turn fails, and the sum is not
// made, for each way of adding that holds memory (on copies, and the sum from
// the right, into a buffer of its own); the streamed sum holds none.
TEST(make_sum, tells_each_allocation_that_fails)
{
    // Made here: the count of allocations asked for, and which one of them fails (0: none).
    static std::size_t asked = 0;
    static std::size_t failing = 0;
    const allocation counted = [](std::size_t size) {
        return ++asked == failing ? nullptr : std::malloc(size);
    };
    const struct {
        std::string a;
        std::string b;
    } cases[] = {
        {"12", "34"},
        {"", "5"},
        {std::string(600, '1') + "x", std::string(700, '2')},
        {"5", "x" + std::string(900, '9')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.a.substr(0, 10) + " " + c.b.substr(0, 10));
        const scanned s(c.a, is_all_digits(c.a), c.b, is_all_digits(c.b));
        asked = 0;
        failing = 0;
        {
            decimal_sum sum;
            ASSERT_EQ(for_tests::make_sum({s.bytes}, s.a, s.b, sum, counted), outcome::ok);
        }
        const std::size_t allocations = asked;
        ASSERT_GT(allocations, 0U);
        for (failing = 1; failing <= allocations; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing) + " failing");
            asked = 0;
            decimal_sum sum;
            EXPECT_EQ(for_tests::make_sum({s.bytes}, s.a, s.b, sum, counted), outcome::no_memory);
        }
    }
}

// The run's lines after the prompts, made and written as main makes and writes them.
outcome make_and_write(const input_bytes &bytes, const token &a, const token &b, std::FILE *out)
{
    decimal_sum sum;
    if (const outcome o = make_sum(bytes, a, b, sum); o != outcome::ok) {
        return o;
    }
    return write_run(sum, out);
}

// A digit of a file that is not held changed between the token scan and the sum, at the ends
// of each operand and at the edges of its blocks: every way of adding, and the echo, tell it,
// and what was written by then is the start of a run on the file as it was.
TEST(write_run, tells_a_change_where_the_file_is_not_held)
{
    struct adding_case {
        const char *way;
        std::string a;
        std::string b;
    };
    std::string strange = random_digits(200000, 3);
    strange[7] = 'x';
    const std::vector<adding_case> cases = {
        {"plain", random_digits(300, 1), random_digits(200, 2)},
        {"streamed", random_digits(200000, 1), random_digits(150000, 2)},
        {"from the right", strange, random_digits(150000, 2)},
    };
    for (const adding_case &c : cases) {
        std::string contents = c.a;
        contents.append(" ").append(c.b).append("\n");
        std::string whole;
        ASSERT_EQ(run_after_a_change(contents, 0, "", make_and_write, whole), outcome::ok);
        ASSERT_EQ(whole, "a:" + c.a + line_end + "b:" + c.b + line_end +
                             "a+b:" + add_with(add_decimal_texts, c.a, c.b) + line_end);
        std::vector<std::size_t> places = places_to_change(0, c.a.size());
        for (const std::size_t p : places_to_change(c.a.size() + 1, c.b.size())) {
            places.push_back(p);
        }
        for (const std::size_t p : places) {
            SCOPED_TRACE(std::string(c.way) + ": byte " + std::to_string(p) + " changed");
            const std::string other(1, contents[p] == '1' ? '2' : '1');
            std::string written;
            EXPECT_EQ(run_after_a_change(contents, p, other, make_and_write, written),
                      outcome::input_changed);
            EXPECT_EQ(whole.compare(0, written.size(), written), 0);
        }
    }
}

// Operands that no longer hold what the token scan found (a mapped input that changed): the
// copies for the rule are checked, and the gate shut, so that nothing of the run is written.
TEST(make_sum, tells_an_operand_that_changed_since_the_scan)
{
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, bool>> changed = {{"1x", true},
                                                               {"1"s + '\0' + "2", true}};
    for (const auto &[text, all_digits] : changed) {
        SCOPED_TRACE(text);
        // What the scan found: text's length of digits.
        const std::string bytes = text + "5";
        const token found = {0, text.size(), all_digits};
        const token five = {text.size(), 1, true};
        for (const bool found_first : {true, false}) {
            decimal_sum sum;
            EXPECT_EQ(
                make_sum({bytes}, found_first ? found : five, found_first ? five : found, sum),
                outcome::ok);
            const scratch_file out;
            EXPECT_EQ(write_run(sum, out.get()), outcome::input_changed);
            EXPECT_EQ(out.contents(), "");
        }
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
