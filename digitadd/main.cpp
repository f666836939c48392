// digitadd: reads two non-negative decimal integers a and b and writes only the digits of
// their sum, adding them as arrays of digit values.
#include "digit_array.hpp"
#include "read_operand.hpp"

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

// Writes message as one line on standard error; returns the exit status for it. The line
// goes out in one write from a buffer on hand: this is also how a lack of memory is told,
// when stdio may have none left for a buffer of its own.
int fail(const char *message, const char *cause = nullptr)
{
    char line[256];
    std::snprintf(line, sizeof line, "digitadd: %s%s%s\n", message, cause != nullptr ? ": " : "",
                  cause != nullptr ? cause : "");
#ifdef _WIN32
    const int written = _write(2, line, static_cast<unsigned>(std::strlen(line)));
#else
    const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
#endif
    (void)written; // nowhere left to report it
    return 1;
}

// Reads the operand called name. Returns 0, or the exit status once it has reported why the
// operand cannot be had.
int read_checked(input &in, operand &o, const char *name)
{
    char message[64];
    switch (read_operand(in, o)) {
    case reading::ok:
        return 0;
    case reading::not_decimal:
        std::snprintf(message, sizeof message, "operand %s is not a decimal number", name);
        return fail(message);
    case reading::no_memory:
        return fail("not enough memory for the operands");
    case reading::failed:
        break;
    }
    return fail("cannot read standard input", std::strerror(errno));
}

} // namespace

int main()
{
    input in;
    open_input(in, 0);
    operand a;
    operand b;
    if (const int status = read_checked(in, a, "a"); status != 0) {
        return status;
    }
    if (const int status = read_checked(in, b, "b"); status != 0) {
        return status;
    }
    leave_rest(in);

    if (!write_digit_sum(digits_of(in, a), a.length, digits_of(in, b), b.length, stdout) ||
        std::fflush(stdout) != 0) {
        return fail("cannot write standard output", std::strerror(errno));
    }
    return 0;
}
