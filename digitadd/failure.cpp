// The one way a run fails: one line, "digitadd: what: cause", and status 1.
#include "failure.hpp"

#include "output.hpp"

#include <cstdio>
#include <cstring>

const char input_changed_line[] = PROGRAM_NAME ": standard input changed while it was read\n";

namespace
{

// What errno error tells, or none where no call told a cause: none is made up.
const char *cause_of(int error)
{
    return error != 0 ? std::strerror(error) : nullptr;
}

} // namespace

int fail(input &in, outcome o)
{
    // A change explains whatever else went wrong: a file cut in its last page, for one, reads
    // as zero bytes past its new end, which the scan takes for no digits.
    if (o == outcome::input_changed || !in.one_version_at_end()) {
        write_error_line(input_changed_line);
        return 1;
    }
    const char *what = "not enough memory for the operands";
    const char *cause = nullptr;
    if (o == outcome::read_failed) {
        what = "cannot read standard input";
        cause = cause_of(o.error);
    } else if (o == outcome::write_failed) {
        what = "cannot write standard output";
        cause = cause_of(o.error);
    } else if (o == outcome::a_not_decimal) {
        what = "operand a is not a decimal number";
    } else if (o == outcome::b_not_decimal) {
        what = "operand b is not a decimal number";
    } else if (o == outcome::operand_too_long) {
        what = "an operand is too long for the digit arrays";
    }
    // Made here, not by stdio, which may have no memory left for a buffer of its own.
    char line[256];
    std::snprintf(line, sizeof line, PROGRAM_NAME ": %s%s%s\n", what, cause != nullptr ? ": " : "",
                  cause != nullptr ? cause : "");
    write_error_line(line);
    return 1;
}
