// Tests of the input on Windows: bytes read as text mode gave them, and the mapped view.
#include "input.hpp"
#include "read_token.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{

constexpr input_way both_ways[] = {input_way::best, input_way::read};
constexpr char changed[] = "bigadd: changed\n";

std::string way_name(input_way w)
{
    return w == input_way::read ? "read: " : "mapped: ";
}

// The first two tokens that in gives.
std::vector<std::string> two_tokens(input &in)
{
    std::vector<std::string> tokens;
    for (int i = 0; i < 2; ++i) {
        token t;
        if (read_token(in, t) != outcome::ok) {
            return {"not read"};
        }
        tokens.emplace_back(in.bytes() + t.begin, t.length);
    }
    return tokens;
}

// A Ctrl-Z where a read ends, where a step of the mapping ends, and just before and after.
TEST(input_windows, a_ctrl_z_ends_a_file_wherever_it_lies)
{
    std::vector<std::size_t> lengths;
    for (const std::size_t edge : {std::size_t{1} << 16, std::size_t{1} << 20}) {
        for (std::size_t length = edge - 2; length <= edge + 1; ++length) {
            lengths.push_back(length);
        }
    }
    for (const input_way w : both_ways) {
        for (const std::size_t length : lengths) {
            SCOPED_TRACE(way_name(w) + std::to_string(length) + " digits, then a Ctrl-Z");
            const std::string a(length, '3');
            const scratch_file f(a + "\x1a" + "4 5\n");
            input in;
            in.open(f.descriptor(), w);
            EXPECT_EQ(two_tokens(in), (std::vector<std::string>{a, ""}));
            EXPECT_EQ(left_unread(in, f), "\x1a"
                                          "4 5\n");
        }
    }
}

// Standard input comes in text mode, whose reads give no file offsets: the input reads its
// file as bytes, and leaves the offset just after b.
TEST(input_windows, reads_a_file_in_text_mode_as_bytes)
{
    for (const input_way w : both_ways) {
        SCOPED_TRACE(way_name(w));
        const scratch_file f("12\r\n34\r\nrest\r\n");
        _setmode(f.descriptor(), _O_TEXT);
        input in;
        in.open(f.descriptor(), w);
        EXPECT_EQ(two_tokens(in), (std::vector<std::string>{"12", "34"}));
        in.finish();
        _setmode(f.descriptor(), _O_BINARY);
        EXPECT_EQ(f.rest(), "\r\nrest\r\n");
    }
}

// A pipe in text mode is read as bytes too, a Ctrl-Z ending it there.
TEST(input_windows, a_ctrl_z_ends_a_pipe)
{
    int ends[2];
    ASSERT_EQ(_pipe(ends, 1 << 16, _O_TEXT), 0);
    const std::string bytes = "\r\n12\r34\x1a"
                              "56 78\r\n";
    ASSERT_EQ(_write(ends[1], bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    _close(ends[1]);
    {
        input in;
        in.open(ends[0]);
        EXPECT_NE(in.held_in(), holding::mapping);
        EXPECT_EQ(two_tokens(in), (std::vector<std::string>{"12", "34"}));
        token t;
        ASSERT_EQ(read_token(in, t), outcome::ok);
        EXPECT_EQ(t.length, 0U);
    }
    _close(ends[0]);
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
    if (in.held_in() != holding::mapping) {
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
            testing::ExitedWithCode(1), "^bigadd: changed\r?\n$");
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
    std::FILE *again = std::fopen(f.name().c_str(), "r+b");
    ASSERT_NE(again, nullptr);
    const struct {
        const char *name;
        HANDLE output;
        holding held;
    } cases[] = {
        {"another file", handle_of(other), holding::mapping},
        {"the same handle", handle_of(f), holding::buffer},
        {"the same file opened again", reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(again))),
         holding::buffer},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetStdHandle(STD_OUTPUT_HANDLE, c.output);
        input in;
        in.open(f.descriptor());
        SetStdHandle(STD_OUTPUT_HANDLE, output);
        EXPECT_EQ(in.held_in(), c.held);
        EXPECT_EQ(two_tokens(in), (std::vector<std::string>{"12", "34"}));
        std::rewind(f.get());
    }
    std::fclose(again);
}

} // namespace
