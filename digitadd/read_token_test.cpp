// Tests of the input and the token scan, from a file mapped and read, and of the scan's edges.
#include "input.hpp"
#include "read_token.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace
{

constexpr input_way both_ways[] = {input_way::mapped_if_possible, input_way::read};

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
            open_input(in, f.descriptor(), w);
            std::vector<token> tokens(c.tokens.size());
            for (token &t : tokens) {
                ASSERT_EQ(read_token(in, t), reading::ok);
            }
            const std::string rest = left_unread(in, f);
            for (std::size_t i = 0; i < tokens.size(); ++i) {
                EXPECT_EQ(std::string(in.bytes + tokens[i].begin, tokens[i].length), c.tokens[i]);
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
                        open_input(in, f.descriptor(), w);
                        for (const auto &[begin, expected] : two_tokens(contents)) {
                            token t;
                            const std::size_t digits = expected.find_first_not_of("0123456789");
                            if (digits != std::string::npos) {
                                ASSERT_EQ(read_token(in, t), reading::not_decimal);
                                ASSERT_EQ(in.next, begin + digits) << "read past the stranger";
                                break;
                            }
                            ASSERT_EQ(read_token(in, t), reading::ok);
                            ASSERT_EQ(std::string(in.bytes + t.begin, t.length), expected);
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
            EXPECT_EQ(digits_end(bytes.data(), 0, length), expected);
            EXPECT_EQ(digits_end_plain(bytes.data(), 0, length), expected);
        }
    }
}

// A token that is no decimal number is rejected at its first byte: nothing more of it is
// read, however long it is.
TEST(read_token, reads_no_further_than_the_first_stranger)
{
    const scratch_file f(std::string(1 << 20, '\0') + " 1 2");
    input in;
    open_input(in, f.descriptor(), input_way::read);
    token t;
    EXPECT_EQ(read_token(in, t), reading::not_decimal);
    EXPECT_LT(in.size, std::size_t{1} << 20);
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
            open_input(in, f.descriptor(), w);
            EXPECT_EQ(in.mapped, w == input_way::mapped_if_possible);
            token a;
            token b;
            ASSERT_EQ(read_token(in, a), reading::ok);
            ASSERT_EQ(read_token(in, b), reading::ok);
            const std::string rest = left_unread(in, f);
            EXPECT_EQ(std::string(in.bytes + a.begin, a.length), "123");
            EXPECT_EQ(std::string(in.bytes + b.begin, b.length), "456");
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
    input in;
    open_input(in, open("/dev/null", O_WRONLY));
    ASSERT_GE(in.fd, 0);
    token t;
    EXPECT_EQ(read_token(in, t), reading::failed);
    close(in.fd);
#endif
}

#ifndef _WIN32
// qemu-user, which runs the s390x build's tests, hands a fault's address on wrongly, so the
// handler, which acts only on a fault inside the mapping, rightly leaves the fault alone.
#ifdef __s390x__
#define SKIP_WHERE_THE_FAULT_ADDRESS_IS_WRONG()                                                    \
    GTEST_SKIP() << "qemu-user hands an s390x fault's address on wrongly"
#else
#define SKIP_WHERE_THE_FAULT_ADDRESS_IS_WRONG()
#endif

// What the fault handler writes, byte for byte, read back from a file standing in for
// standard error.
TEST(input_death, ends_the_run_when_a_mapped_file_is_cut)
{
    SKIP_WHERE_THE_FAULT_ADDRESS_IS_WRONG();
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    const scratch_file error;
    EXPECT_EXIT(
        {
            input in;
            open_input(in, f.descriptor());
            end_run_on_input_fault(in, "digitadd: changed\n");
            if (!in.mapped || ftruncate(f.descriptor(), 0) != 0 ||
                dup2(error.descriptor(), STDERR_FILENO) < 0) {
                std::_Exit(2);
            }
            token t;
            read_token(in, t);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(error.contents(), "digitadd: changed\n");
}

// A parent may hand SIGBUS on blocked; the fault must still be told, not kill the run.
TEST(input_death, tells_the_fault_when_sigbus_was_blocked)
{
    SKIP_WHERE_THE_FAULT_ADDRESS_IS_WRONG();
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    EXPECT_EXIT(
        {
            sigset_t bus;
            sigemptyset(&bus);
            sigaddset(&bus, SIGBUS);
            sigprocmask(SIG_BLOCK, &bus, nullptr);
            input in;
            open_input(in, f.descriptor());
            end_run_on_input_fault(in, "digitadd: changed\n");
            if (!in.mapped || ftruncate(f.descriptor(), 0) != 0) {
                std::_Exit(2);
            }
            token t;
            read_token(in, t);
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "^digitadd: changed\n$");
}

// A SIGBUS that is no fault in the mapping is not explained as one. (Standard error goes to
// a file, so that an emulator may report the signal there.)
TEST(input_death, leaves_other_sigbus_to_its_default_action)
{
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    const scratch_file error;
    EXPECT_EXIT(
        {
            input in;
            open_input(in, f.descriptor());
            end_run_on_input_fault(in, "digitadd: changed\n");
            if (dup2(error.descriptor(), STDERR_FILENO) < 0) {
                std::_Exit(2);
            }
            kill(getpid(), SIGBUS);
            std::_Exit(3);
        },
        testing::KilledBySignal(SIGBUS), "");
    EXPECT_EQ(error.contents().find("changed"), std::string::npos);
}

// A file cut inside its last page reads as zero bytes there: the scan finds a byte that is no
// digit, and the input tells that it shrank.
TEST(input, tells_when_a_mapped_file_shrank)
{
    const scratch_file f(std::string(10000, '5') + "\n");
    input in;
    open_input(in, f.descriptor());
    ASSERT_TRUE(in.mapped);
    EXPECT_FALSE(input_file_changed(in));
    ASSERT_EQ(ftruncate(f.descriptor(), 9900), 0);
    token t;
    ASSERT_EQ(read_token(in, t), reading::not_decimal);
    EXPECT_TRUE(input_file_changed(in));
}

// A digit written over another leaves every byte a digit: the file's last write time tells.
// (Set far back first, so that the write moves it whatever the clock's tick.)
TEST(input, tells_when_a_mapped_file_was_written)
{
    const scratch_file f(std::string(10000, '5') + "\n");
    const timespec long_ago[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(futimens(f.descriptor(), long_ago), 0);
    input in;
    open_input(in, f.descriptor());
    ASSERT_TRUE(in.mapped);
    EXPECT_FALSE(input_file_changed(in));
    ASSERT_EQ(pwrite(f.descriptor(), "6", 1, 5000), 1);
    EXPECT_TRUE(input_file_changed(in));
}

// An operand long enough to pass the few MiB after which a pipe's input goes into a region
// of huge pages and to make that region grow: pseudo-random digits, so that a byte out of
// place shows.
std::string long_operand()
{
    std::string a(std::size_t{9} << 20, '0');
    std::uint32_t x = 1;
    for (char &c : a) {
        x = x * 1103515245U + 12345U;
        c = static_cast<char>('0' + (x >> 16) % 10);
    }
    return a;
}

// Reads a then 1234 from f, as a pipe is read: what went wrong, or nothing.
std::string read_long(input &in, const scratch_file &f, const std::string &a)
{
    open_input(in, f.descriptor(), input_way::read);
    token t;
    token u;
    if (read_token(in, t) != reading::ok || read_token(in, u) != reading::ok) {
        return "not read";
    }
    if (std::string(in.bytes + t.begin, t.length) != a) {
        return "the long operand changed";
    }
    if (std::string(in.bytes + u.begin, u.length) != "1234") {
        return "the short operand changed";
    }
    return "";
}

// Every byte stays where it was read, across the move into the region and its growth; the
// region is aligned for huge pages, and released with the input. (Where huge pages are not to
// be had, or dear, the input stays in the buffer and only its bytes are checked here.)
TEST(input, holds_a_long_input_read_as_it_comes)
{
    const std::string a = long_operand();
    const scratch_file f(a + " 1234\n");
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    char *region = nullptr;
    std::size_t length = 0;
    {
        input in;
        ASSERT_EQ(read_long(in, f, a), "");
        region = in.buffer;
        length = in.reserved;
    }
    if (length > 0) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % (std::size_t{2} << 20), 0U);
        unsigned char resident = 0;
        EXPECT_NE(mincore(region, page, &resident), 0) << "the region's start is still mapped";
        EXPECT_NE(mincore(region + length - page, page, &resident), 0)
            << "the region's end is still mapped";
    }
}

// Huge pages refused to this process, as where they are set to never: the buffer as before.
TEST(input_death, holds_a_long_input_where_huge_pages_are_never_given)
{
    if (prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) < 0) {
        GTEST_SKIP() << "huge pages cannot be refused to a process here";
    }
    const std::string a = long_operand();
    const scratch_file f(a + " 1234\n");
    EXPECT_EXIT(
        {
            if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
                std::_Exit(2);
            }
            input in;
            const std::string wrong = read_long(in, f, a);
            std::fputs(wrong.c_str(), stderr);
            std::_Exit(!wrong.empty() ? 3 : in.reserved != 0 ? 4 : 0);
        },
        testing::ExitedWithCode(0), "^$");
}

#if defined(__x86_64__)
// Makes the kernel refuse every madvise(..., MADV_HUGEPAGE) of this process from now on, as
// one built without transparent huge pages does.
bool refuse_huge_page_advice()
{
    constexpr std::uint32_t advice_at = offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t);
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_madvise, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, advice_at),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, MADV_HUGEPAGE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(std::size(rules)), rules};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

// The advice for huge pages refused: the buffer as before.
TEST(input_death, holds_a_long_input_where_the_advice_is_refused)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the filter that refuses the advice is written for x86-64";
#else
    if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0) {
        GTEST_SKIP() << "no system call filters here";
    }
    const std::string a = long_operand();
    const scratch_file f(a + " 1234\n");
    EXPECT_EXIT(
        {
            if (!refuse_huge_page_advice()) {
                std::_Exit(2);
            }
            input in;
            const std::string wrong = read_long(in, f, a);
            std::fputs(wrong.c_str(), stderr);
            std::_Exit(!wrong.empty() ? 3 : in.reserved != 0 ? 4 : 0);
        },
        testing::ExitedWithCode(0), "^$");
#endif
}
#endif

} // namespace
