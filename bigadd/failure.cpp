// The one way a run fails: one line, "bigadd: what: cause", and status 1.
#include "failure.hpp"

#include "output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

const char input_changed_line[] = PROGRAM_NAME ": standard input changed while it was read\n";

int fail(const input &in, outcome o)
{
    // A change explains whatever else went wrong: an echo written from a mapped input, for
    // one, fails with EFAULT where a page is no longer in the file, instead of raising a fault.
    // Where the input is not mapped, EFAULT is no such sign, and is told as it is.
    const bool page_gone =
        o == outcome::write_failed && o.error == EFAULT && in.held_in() == holding::mapping;
    if (o == outcome::input_changed || page_gone || in.changed()) {
        write_error_line(input_changed_line);
        return 1;
    }
    const char *what = "not enough memory for the operands";
    const char *cause = nullptr;
    if (o == outcome::read_failed) {
        what = "cannot read standard input";
    } else if (o == outcome::write_failed) {
        what = "cannot write standard output";
    }
    if ((o == outcome::read_failed || o == outcome::write_failed) && o.error != 0) {
        cause = std::strerror(o.error);
    }
    // Made here, not by stdio, which may have no memory left for a buffer of its own.
    char line[256];
    std::snprintf(line, sizeof line, PROGRAM_NAME ": %s%s%s\n", what, cause != nullptr ? ": " : "",
                  cause != nullptr ? cause : "");
    write_error_line(line);
    return 1;
}
