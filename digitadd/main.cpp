// digitadd: reads a and b and writes only the digits of their sum, added as digit arrays.
#include "digit_sum.hpp"
#include "input.hpp"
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

// Told wherever a change to a mapped input shows: by the fault handler, by the token scan
// where the file is now shorter, by the sum, and by the file's size at the end.
constexpr char input_changed[] = "digitadd: standard input changed while it was read\n";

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
    std::snprintf(line, sizeof line, "digitadd: %s%s%s\n", message, cause != nullptr ? ": " : "",
                  cause != nullptr ? cause : "");
    write_error(line);
    return 1;
}

int fail_input_changed()
{
    write_error(input_changed);
    return 1;
}

// Reads the operand called name. Returns 0, or the exit status once it has reported why the
// operand cannot be had.
int read_checked(input &in, token &t, const char *name)
{
    char message[64];
    switch (read_token(in, t)) {
    case reading::ok:
        return 0;
    case reading::not_decimal:
        // A file cut in its last page reads as zero bytes past its new end: no byte of a
        // version of the file.
        if (input_file_changed(in)) {
            return fail_input_changed();
        }
        std::snprintf(message, sizeof message, "operand %s is not a decimal number", name);
        return fail(message);
    case reading::no_memory:
        return fail("not enough memory for the operands");
    case reading::failed:
        break;
    }
    return fail("cannot read standard input", std::strerror(errno));
}

// Standard output as the program writes it. On Windows in binary mode, as text mode would pass
// the digits through its line-end translation, at about 10 ms a MB under Wine. Elsewhere a
// write past a file-size limit fails with EFBIG, told as any failed write, instead of killing
// the run.
void prepare_output()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#else
    std::signal(SIGXFSZ, SIG_IGN);
#endif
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
    if (const int status = read_checked(in, a, "a"); status != 0) {
        return status;
    }
    if (const int status = read_checked(in, b, "b"); status != 0) {
        return status;
    }
    const std::span<const char> bytes = finish_reading(in);

    const writing w =
        write_digit_sum(bytes.data() + a.begin, a.length, bytes.data() + b.begin, b.length, stdout);
    if (w == writing::input_changed) {
        return fail_input_changed();
    }
    if (w != writing::ok || std::fflush(stdout) != 0) {
        return fail("cannot write standard output", std::strerror(errno));
    }
    // Bytes read from a file written or cut meanwhile (past a new end in its last page they
    // read as zero bytes, not as a fault) may be of no one version of it.
    if (input_file_changed(in)) {
        return fail_input_changed();
    }
    return 0;
}
