// bigadd: prompts for a and b, echoes them and prints their sum, added as done on paper.
#include "decimal_sum.hpp"
#include "input.hpp"
#include "prompt.hpp"
#include "read_token.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <span>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

// Standard output is written as bytes, so each line end is written as the platform has it.
#ifdef _WIN32
constexpr char line_end[] = "\r\n";
#else
constexpr char line_end[] = "\n";
#endif

// "输入a:" and "输入b:" in GBK (code page 936), written as these bytes.
constexpr char prompt_a[] = "\xCA\xE4\xC8\xEB"
                            "a:";
constexpr char prompt_b[] = "\xCA\xE4\xC8\xEB"
                            "b:";

// Told wherever a change to a mapped input shows: by the fault handler, by a write from the
// mapping, by the sum, and by the file's size at the end.
constexpr char input_changed[] = "bigadd: standard input changed while it was read\n";

// Writes line to standard error in one write from the caller's buffer: this is also how a
// lack of memory is told, when stdio may have none left for a buffer of its own.
void write_error(const char *line)
{
#ifdef _WIN32
    const int written = _write(2, line, static_cast<unsigned>(std::strlen(line)));
#else
    const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
#endif
    (void)written; // nowhere left to report it
}

// Writes message as one line on standard error; returns the exit status for it.
int fail(const char *message, const char *cause = nullptr)
{
    char line[256];
    std::snprintf(line, sizeof line, "bigadd: %s%s%s\n", message, cause != nullptr ? ": " : "",
                  cause != nullptr ? cause : "");
    write_error(line);
    return 1;
}

int fail_input_changed()
{
    write_error(input_changed);
    return 1;
}

int fail_to_read(reading r)
{
    if (r == reading::no_memory) {
        return fail("not enough memory for the operands");
    }
    return fail("cannot read standard input", std::strerror(errno));
}

int fail_to_write(const input &in)
{
    // The echo goes to write(2) straight from a mapped input, without a copy: a page that the
    // file no longer holds makes the write fail instead of raising a fault, with EFAULT (under
    // Wine with EINVAL, but the file has then changed).
    if (errno == EFAULT || input_file_changed(in)) {
        return fail_input_changed();
    }
    return fail("cannot write standard output", std::strerror(errno));
}

// Writes label, t's text and a line end. Not printf, whose int count of bytes written
// cannot report texts longer than 2 GiB.
bool write_line(const char *label, const operand &t)
{
    std::fputs(label, stdout);
    if (t.length > 0) {
        std::fwrite(t.text, 1, t.length, stdout);
    }
    // No line end after an echo cut short, which would make the operand look whole.
    if (std::ferror(stdout) == 0) {
        std::fputs(line_end, stdout);
    }
    return std::ferror(stdout) == 0;
}

// Standard output as the program writes it. On Windows in binary mode, as text mode would
// turn each line feed into CR LF itself, at about 10 ms a MB under Wine. Elsewhere a write past
// a file-size limit fails with EFBIG, told as any failed write, instead of killing the run.
void prepare_output()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#else
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

operand operand_of(std::span<const char> bytes, const token &t)
{
    return {bytes.data() + t.begin, t.length, t.all_digits};
}

} // namespace

int main()
{
    prepare_output();
    input in;
    open_input(in, 0);
    end_run_on_input_fault(in, input_changed);
    token a;
    token b;
    if (!write_prompt(prompt_a)) {
        return fail_to_write(in);
    }
    if (const reading r = read_token(in, a); r != reading::ok) {
        return fail_to_read(r);
    }
    if (!write_prompt(prompt_b)) {
        return fail_to_write(in);
    }
    if (const reading r = read_token(in, b); r != reading::ok) {
        return fail_to_read(r);
    }
    const std::span<const char> bytes = finish_reading(in);

    // Made before anything is echoed, so that a lack of memory leaves no half-written run.
    decimal_sum sum;
    const making m = make_sum(operand_of(bytes, a), operand_of(bytes, b), sum);
    if (m == making::no_memory) {
        return fail("not enough memory for the operands");
    }
    if (m == making::input_changed) {
        return fail_input_changed();
    }
    if (!write_line("a:", sum.a) || !write_line("b:", sum.b)) {
        return fail_to_write(in);
    }
    std::fputs("a+b:", stdout);
    const writing w = write_sum(sum, stdout);
    if (w == writing::input_changed) {
        return fail_input_changed();
    }
    if (w != writing::ok || std::fputs(line_end, stdout) < 0 || std::fflush(stdout) != 0) {
        return fail_to_write(in);
    }
    // Bytes read from a file written or cut meanwhile (past a new end in its last page they
    // read as zero bytes, not as a fault) may be of no one version of it.
    if (input_file_changed(in)) {
        return fail_input_changed();
    }
    return 0;
}
