// Tests of the input on Windows: bytes read as text mode gave them, the mapped view, and a
// long input read as it comes, in the region and in the buffer.
#include "failure.hpp"
#include "input/input.hpp"
#include "input_texts.hpp"
#include "read_token.hpp"
#include "streamed_sum/streamed_sum.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{

constexpr input_way every_way[] = {input_way::best, input_way::read, input_way::read_into_region};
constexpr char changed[] = PROGRAM_NAME ": changed\n";
constexpr std::size_t mib = std::size_t{1} << 20;

std::string way_name(input_way w)
{
    return w == input_way::best ? "mapped: " : w == input_way::read ? "read: " : "in a region: ";
}

// The first two tokens that in gives.
// Whether the tests run under Wine, as the input asks too.
bool under_wine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::vector<std::string> two_tokens(input &in)
{
    std::vector<std::string> tokens;
    for (int i = 0; i < 2; ++i) {
        token t;
        if (read_token(in, t) != outcome::ok) {
            return {"not read"};
        }
        tokens.push_back(text_of(in.bytes(), t.begin, t.length));
    }
    return tokens;
}

// The read end of a pipe, opened in mode, that a thread of its own fills with bytes and then
// closes, as a program writing into it would.
class filled_pipe
{
  public:
    filled_pipe(std::string bytes, int mode) : bytes_(std::move(bytes))
    {
        int ends[2];
        if (_pipe(ends, 1 << 16, mode) != 0) {
            std::abort();
        }
        read_end_ = ends[0];
        writer_ = std::thread([this, write_end = ends[1]] {
            for (std::size_t done = 0; done < bytes_.size();) {
                const int count =
                    _write(write_end, bytes_.data() + done,
                           static_cast<unsigned>(std::min(bytes_.size() - done, mib)));
                if (count <= 0) {
                    break; // the reader is gone
                }
                done += static_cast<std::size_t>(count);
            }
            _close(write_end);
        });
    }
    filled_pipe(const filled_pipe &) = delete;
    filled_pipe &operator=(const filled_pipe &) = delete;
    // Closed first, so that a writer blocked on a reader that stopped early gives up.
    ~filled_pipe()
    {
        _close(read_end_);
        writer_.join();
    }

    [[nodiscard]] int descriptor() const { return read_end_; }

  private:
    std::string bytes_;
    int read_end_ = -1;
    std::thread writer_;
};

// A Ctrl-Z where a read ends, where a step of the mapping ends, where the buffer moves into
// the region and where the region first grows, and just before and after.
TEST(input_windows, a_ctrl_z_ends_a_file_wherever_it_lies)
{
    std::vector<std::size_t> lengths;
    for (const std::size_t edge : {std::size_t{1} << 16, mib, region_from, 2 * region_from}) {
        for (std::size_t length = edge - 2; length <= edge + 1; ++length) {
            lengths.push_back(length);
        }
    }
    for (const input_way w : every_way) {
        for (const std::size_t length : lengths) {
            SCOPED_TRACE(way_name(w) + std::to_string(length) + " digits, then a Ctrl-Z");
            const std::string a(length, '3');
            const scratch_file f(a + "\x1a" + "4 5\n");
            input in;
            in.open(f.descriptor(), w);
            EXPECT_EQ(two_tokens(in), (std::vector<std::string>{a, ""}));
            if (w == input_way::read_into_region && length >= region_from) {
                EXPECT_EQ(in.kept_in(), where_kept::region);
            }
            EXPECT_EQ(left_unread(in, f), "\x1a"
                                          "4 5\n");
        }
    }
}

// Standard input comes in text mode, whose reads give no file offsets: the input reads its
// file as bytes, and leaves the offset just after b. A long a takes the region, or the
// buffer past where the region would start.
TEST(input_windows, reads_a_file_in_text_mode_as_bytes)
{
    for (const std::string &a : {std::string("12"), std::string(region_from + 5, '1')}) {
        for (const input_way w : every_way) {
            SCOPED_TRACE(way_name(w) + std::to_string(a.size()) + " digits in a");
            const scratch_file f(a + "\r\n34\r\nrest\r\n");
            _setmode(f.descriptor(), _O_TEXT);
            input in;
            in.open(f.descriptor(), w);
            EXPECT_EQ(two_tokens(in), (std::vector<std::string>{a, "34"}));
            in.finish();
            _setmode(f.descriptor(), _O_BINARY);
            EXPECT_EQ(f.rest(), "\r\nrest\r\n");
        }
    }
}

// A pipe in text mode is read as bytes too, a Ctrl-Z ending it there; a long one in the
// region, or in the buffer where that is asked for.
TEST(input_windows, a_ctrl_z_ends_a_pipe)
{
    for (const std::size_t length : {std::size_t{2}, region_from + 5}) {
        for (const input_way w : {input_way::best, input_way::read}) {
            SCOPED_TRACE((w == input_way::read ? "buffer: " : "region: ") + std::to_string(length) +
                         " digits in a");
            const std::string a(length, '1');
            const filled_pipe p("\r\n" + a + "\r34\x1a" + "56 78\r\n", _O_TEXT);
            input in;
            in.open(p.descriptor(), w);
            EXPECT_EQ(two_tokens(in), (std::vector<std::string>{a, "34"}));
            EXPECT_EQ(in.kept_in(), length < region_from   ? where_kept::buffer
                                    : w == input_way::read ? where_kept::buffer
                                                           : where_kept::region);
            token t;
            ASSERT_EQ(read_token(in, t), outcome::ok);
            EXPECT_EQ(t.length, 0U);
        }
    }
}

// An operand long enough to pass where an input read as it comes moves into the region, and
// to make the region grow twice: pseudo-random digits, so that a byte out of place shows.
std::string long_operand(std::size_t length = 9 * mib)
{
    std::string a(length, '0');
    std::uint32_t x = 1;
    for (char &c : a) {
        x = x * 1103515245U + 12345U;
        c = static_cast<char>('0' + (x >> 16) % 10);
    }
    return a;
}

// Reads a then 1234 from fd, the way w: what went wrong, or nothing. Compared where they lie,
// as there may be no memory left for a copy.
std::string read_long(input &in, int fd, const std::string &a, input_way w)
{
    in.open(fd, w);
    token t;
    token u;
    if (read_token(in, t) != outcome::ok || read_token(in, u) != outcome::ok) {
        return "not read";
    }
    // Read as they lie, into no string: the address space may be full.
    const char *bytes = in.bytes().bytes.data();
    if (std::string_view(bytes + t.begin, t.length) != a) {
        return "the long operand changed";
    }
    if (std::string_view(bytes + u.begin, u.length) != "1234") {
        return "the short operand changed";
    }
    return "";
}

// Every byte stays where it was read, across the move into the region and its growth, which
// doubles the committed part from the buffer's 2 MiB: 4, 8, then 16 MiB for 9 MiB read. A
// pipe takes the region by itself; a file, read as it comes, where asked. The region is
// released with the input.
TEST(input_windows, holds_a_long_input_in_a_region)
{
    const std::string a = long_operand();
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a file");
        const filled_pipe p(pipe ? a + " 1234\n" : "", _O_BINARY);
        const scratch_file f(pipe ? "" : a + " 1234\n");
        const char *begin = nullptr;
        {
            input in;
            ASSERT_EQ(read_long(in, pipe ? p.descriptor() : f.descriptor(), a,
                                pipe ? input_way::best : input_way::read_into_region),
                      "");
            ASSERT_EQ(in.kept_in(), where_kept::region);
            EXPECT_EQ(in.storage().size(), 16 * mib);
            begin = in.storage().data();
            if (!pipe) {
                EXPECT_EQ(left_unread(in, f), "\n");
            }
        }
        // Reserved again where it began: Wine shows released space that it holds back as
        // reserved, not free.
        void *const again =
            VirtualAlloc(const_cast<char *>(begin), mib, MEM_RESERVE, PAGE_NOACCESS);
        EXPECT_EQ(again, begin) << "the region is still reserved";
        VirtualFree(again, 0, MEM_RELEASE);
    }
}

// The same bytes in the buffer, where that is asked for.
TEST(input_windows, holds_a_long_input_in_the_buffer)
{
    const std::string a = long_operand();
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a file");
        const filled_pipe p(pipe ? a + " 1234\n" : "", _O_BINARY);
        const scratch_file f(pipe ? "" : a + " 1234\n");
        input in;
        ASSERT_EQ(read_long(in, pipe ? p.descriptor() : f.descriptor(), a, input_way::read), "");
        EXPECT_EQ(in.kept_in(), where_kept::buffer);
        EXPECT_EQ(in.storage().size(), 16 * mib);
    }
}

// Reserves the whole address space but a free range of hole bytes and pieces of less than a
// MiB, as where the rest is taken; never given back, as only a death test's child does it.
void fill_address_space(std::size_t hole)
{
    void *const kept = VirtualAlloc(nullptr, hole, MEM_RESERVE, PAGE_NOACCESS);
    for (std::size_t piece = std::size_t{1} << 30; piece >= mib; piece /= 2) {
        while (VirtualAlloc(nullptr, piece, MEM_RESERVE, PAGE_NOACCESS) != nullptr) {
        }
    }
    if (kept == nullptr || VirtualFree(kept, 0, MEM_RELEASE) == 0) {
        std::_Exit(2);
    }
}

// A free range of 40 MiB is too small to leave room beside a region: the buffer holds the
// input, every byte in place.
TEST(input_windows_death, holds_a_long_input_in_the_buffer_where_the_region_is_refused)
{
    const std::string a = long_operand();
    const scratch_file f(a + " 1234\n");
    EXPECT_EXIT(
        {
            fill_address_space(40 * mib);
            input in;
            const std::string wrong = read_long(in, f.descriptor(), a, input_way::read_into_region);
            std::fputs(wrong.c_str(), stderr);
            std::_Exit(!wrong.empty() ? 3 : in.kept_in() != where_kept::buffer ? 4 : 0);
        },
        testing::ExitedWithCode(0), "^$");
}

// An input larger than the address space has room for, in the region of a free range of
// 96 MiB and in the buffer where the region is refused: the input tells that memory ran out,
// and the run ends with the one line and status 1.
TEST(input_windows_death, tells_when_a_long_input_does_not_fit)
{
    const std::string a = long_operand(48 * mib);
    const scratch_file f(a + " 1234\n");
    for (const bool region : {true, false}) {
        SCOPED_TRACE(region ? "region" : "buffer");
        EXPECT_EXIT(
            {
                fill_address_space(region ? 96 * mib : 40 * mib);
                input in;
                in.open(f.descriptor(), input_way::read_into_region);
                token t;
                const outcome o = read_token(in, t);
                if (o != outcome::no_memory ||
                    in.kept_in() != (region ? where_kept::region : where_kept::buffer)) {
                    std::_Exit(3);
                }
                std::_Exit(fail(in, o));
            },
            testing::ExitedWithCode(1), "^\\w+: not enough memory for the operands\r?\n$");
    }
}

// Raises the exception that a read of the view gives on Windows when the file's share has
// gone away, at address. Wine cannot bring it about with a real file; nor can a test cut a
// file under a mapping, which Windows and Wine refuse. (The end-to-end cases cut the file
// from outside, which Wine lets through, and a read of the view then faults.)
void raise_in_page_error(const void *address)
{
    const ULONG_PTR read = 0;
    const ULONG_PTR status_device_not_connected = 0xC000009D;
    const ULONG_PTR information[] = {read, reinterpret_cast<ULONG_PTR>(address),
                                     status_device_not_connected};
    RaiseException(EXCEPTION_IN_PAGE_ERROR, 0, 3, information);
}

LONG WINAPI exit_with_4(EXCEPTION_POINTERS * /*exception*/)
{
    std::_Exit(4);
}

// Opens in on f, mapped, a fault in the view ending the run with the line changed, and any
// fault that goes on from there with status 4; exits 2 where f is not mapped.
void open_mapped(input &in, const scratch_file &f)
{
    in.open(f.descriptor());
    in.end_run_on_fault(changed);
    SetUnhandledExceptionFilter(exit_with_4);
    if (!is_mapped(in.kept_in())) {
        std::_Exit(2);
    }
}

// At the view's first byte and at its last.
TEST(input_windows_death, ends_the_run_on_an_in_page_error_in_the_view)
{
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "last byte" : "first byte");
        EXPECT_EXIT(
            {
                input in;
                open_mapped(in, f);
                const std::span<const char> view = in.storage();
                raise_in_page_error(last ? view.data() + view.size() - 1 : view.data());
                std::_Exit(3);
            },
            testing::ExitedWithCode(1), "^" PROGRAM_NAME ": changed\r?\n$");
    }
}

// Faults that are not reads of the view are not explained as a change to the input: they
// are passed on, to the filter for unhandled exceptions here.
TEST(input_windows_death, passes_on_other_faults)
{
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "a write into the view" : "an in-page error just past the view");
        EXPECT_EXIT(
            {
                input in;
                open_mapped(in, f);
                if (write) {
                    *const_cast<volatile char *>(in.storage().data()) = '6';
                } else {
                    raise_in_page_error(in.storage().data() + in.storage().size());
                }
                std::_Exit(3);
            },
            testing::ExitedWithCode(4), "^$");
    }
}

// A file is mapped unless standard output is the same file, opened on its own or not, which
// is read before anything is written: another file on standard output is told apart from it.
TEST(input_windows, maps_a_file_unless_it_is_standard_output)
{
    const scratch_file f("12 34\n");
    const scratch_file other;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    const auto handle_of = [](const scratch_file &s) {
        return reinterpret_cast<HANDLE>(_get_osfhandle(s.descriptor())); // NOLINT
    };
    std::FILE *again = f.open_again();
    ASSERT_NE(again, nullptr);
    const struct {
        const char *name;
        HANDLE output;
        where_kept kept;
    } cases[] = {
        // The test's own stream has the file open for writing, so the system will not hold it.
        {"another file", handle_of(other), where_kept::checked_file},
        {"the same handle", handle_of(f), where_kept::buffer},
        {"the same file opened again", reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(again))),
         where_kept::buffer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetStdHandle(STD_OUTPUT_HANDLE, c.output);
        input in;
        in.open(f.descriptor());
        SetStdHandle(STD_OUTPUT_HANDLE, output);
        EXPECT_EQ(in.kept_in(), c.kept);
        EXPECT_EQ(two_tokens(in), (std::vector<std::string>{"12", "34"}));
        std::rewind(f.get());
    }
    std::fclose(again);
}

// A file that no handle has open for writing is held against writers while it is read: a
// writer's open is refused until the run ends. One that a handle has open for writing (here
// the test's own stream) is read through checked copies; so is every file under Wine, where a
// Linux process may write the file whatever the handles, though Windows writers are kept out
// there too.
TEST(input_windows, holds_a_file_against_writers_where_the_system_will)
{
    scratch_file f("123 456\n");
    {
        input in;
        in.open(f.descriptor());
        EXPECT_EQ(in.kept_in(), where_kept::checked_file);
    }
    f.keep_for_reading();
    input in;
    in.open(f.descriptor());
    ASSERT_EQ(in.kept_in(), under_wine() ? where_kept::checked_file : where_kept::held_file);
    EXPECT_EQ(f.open_again(), nullptr) << "a writer opened the file while it was held";
    EXPECT_EQ(two_tokens(in), (std::vector<std::string>{"123", "456"}));
    EXPECT_TRUE(in.one_version_at_end());
}

// Another process's writes through its own view of the file move no time that the input could
// see, and a view for writing keeps the file from being held: a digit changed through a second
// view between the token scan and the sum is told by the sum, which reads through copies
// checked against what the scan read.
TEST(input_windows, tells_a_digit_changed_through_another_view)
{
    const std::string a(300000, '3');
    const std::string b(299999, '4');
    const scratch_file f(a + " " + b + "\n");
    const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(f.descriptor())); // NOLINT
    const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    char *view = static_cast<char *>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (const std::size_t at : {std::size_t{0}, a.size() / 2, a.size() - 1}) {
        SCOPED_TRACE("a's digit " + std::to_string(at));
        std::rewind(f.get());
        input in;
        in.open(f.descriptor());
        ASSERT_EQ(in.kept_in(), where_kept::checked_file);
        token ta;
        token tb;
        ASSERT_EQ(read_token(in, ta), outcome::ok);
        ASSERT_EQ(read_token(in, tb), outcome::ok);
        const input_bytes held = in.finish();
        ASSERT_EQ(ta.length, a.size());
        view[at] = '6';
        FlushViewOfFile(view, 0);
        const scratch_file out;
        EXPECT_EQ(write_sum_streamed(held.operand(ta.begin, ta.length),
                                     held.operand(tb.begin, tb.length), out.get()),
                  input_result::input_changed);
        view[at] = '3';
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

} // namespace
