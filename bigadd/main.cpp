// bigadd: prompts for two non-negative decimal integers a and b, echoes them and prints their
// sum, adding the digit characters as done on paper.
#include "decimal_text.hpp"
#include "prompt.hpp"
#include "read_token.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

// "输入a:" and "输入b:" in GBK (code page 936), written as these bytes.
constexpr char prompt_a[] = "\xCA\xE4\xC8\xEB"
                            "a:";
constexpr char prompt_b[] = "\xCA\xE4\xC8\xEB"
                            "b:";

// Writes message as one line on standard error; returns the exit status for it. The line
// goes out in one write from a buffer on hand: this is also how a lack of memory is told,
// when stdio may have none left for a buffer of its own.
int fail(const char *message, const char *cause = nullptr)
{
    char line[256];
    std::snprintf(line, sizeof line, "bigadd: %s%s%s\n", message, cause != nullptr ? ": " : "",
                  cause != nullptr ? cause : "");
#ifdef _WIN32
    const int written = _write(2, line, static_cast<unsigned>(std::strlen(line)));
#else
    const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
#endif
    (void)written; // nowhere left to report it
    return 1;
}

int fail_to_read(reading r)
{
    if (r == reading::no_memory) {
        return fail("not enough memory for the operands");
    }
    return fail("cannot read standard input", std::strerror(errno));
}

// A write from a mapped input that the file no longer fully holds fails with EFAULT.
int fail_to_write()
{
    if (errno == EFAULT) {
        return fail("standard input changed while it was read");
    }
    return fail("cannot write standard output", std::strerror(errno));
}

// Writes label, t's text up to its first zero byte, if it holds one, and a line feed. Not
// printf, whose int count of bytes written cannot report texts longer than 2 GiB.
bool write_line(const char *label, const operand &t)
{
    const void *zero = t.all_digits ? nullptr : std::memchr(t.text, '\0', t.length);
    const std::size_t length =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char *>(zero) - t.text)
                        : t.length;
    std::fputs(label, stdout);
    if (length > 0) {
        std::fwrite(t.text, 1, length, stdout);
    }
    std::putc('\n', stdout);
    return std::ferror(stdout) == 0;
}

operand operand_of(const input &in, const token &t)
{
    return {text_of(in, t), t.length, t.all_digits};
}

} // namespace

int main()
{
    input in;
    open_input(in, 0);
    token a;
    token b;
    if (!write_prompt(prompt_a)) {
        return fail_to_write();
    }
    if (const reading r = read_token(in, a); r != reading::ok) {
        return fail_to_read(r);
    }
    if (!write_prompt(prompt_b)) {
        return fail_to_write();
    }
    if (const reading r = read_token(in, b); r != reading::ok) {
        return fail_to_read(r);
    }
    leave_rest(in);

    // Made before anything is echoed, so that a lack of memory leaves no half-written run.
    decimal_sum sum;
    if (!make_sum(operand_of(in, a), operand_of(in, b), sum)) {
        return fail("not enough memory for the operands");
    }
    if (!write_line("a:", sum.a) || !write_line("b:", sum.b)) {
        return fail_to_write();
    }
    std::fputs("a+b:", stdout);
    if (!write_sum(sum, stdout) || std::putc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
        return fail_to_write();
    }
    return 0;
}
