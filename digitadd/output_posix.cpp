// Standard output and standard error on POSIX.
#include "output.hpp"

#include "outcome.hpp"

#include <csignal>
#include <cstring>

#include <unistd.h>

void prepare_output()
{
    // A write past the limit then fails with EFBIG instead of raising SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
}

void write_error_line(const char *line)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, std::strlen(line));
}

int failed_write_cause(int error)
{
    return error;
}
