// digitadd: reads two non-negative decimal integers a and b and writes only the digits of
// their sum, adding them as arrays of digit values.
#include "digit_array.hpp"
#include "read_operand.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

// Reports what failed and the cause that errno holds; returns the exit status for it.
int fail(const char *what)
{
    std::fprintf(stderr, "digitadd: %s: %s\n", what, std::strerror(errno));
    return 1;
}

// Reads the operand called name into digits. Returns 0, or the exit status once it has
// reported why the operand cannot be had.
int read_checked(input &in, digit_buffer &digits, const char *name)
{
    switch (read_operand(in, digits)) {
    case reading::ok:
        return 0;
    case reading::not_decimal:
        std::fprintf(stderr, "digitadd: operand %s is not a decimal number\n", name);
        return 1;
    case reading::failed:
        break;
    }
    return fail("cannot read standard input");
}

} // namespace

int main()
{
    try {
        input in;
        digit_buffer a;
        digit_buffer b;
        if (const int status = read_checked(in, a, "a"); status != 0) {
            return status;
        }
        if (const int status = read_checked(in, b, "b"); status != 0) {
            return status;
        }

        const std::size_t la = a.size;
        const std::size_t lb = b.size;
        // Both as long as the longer operand, and one element more for the final carry.
        const std::size_t elements = std::max(la, lb) + 1;
        extend_with_zeros(a, elements);
        extend_with_zeros(b, elements);

        if (!add_digit_arrays(a.data, b.data, la, lb, stdout) || std::fflush(stdout) != 0) {
            return fail("cannot write standard output");
        }
        return 0;
    } catch (const std::bad_alloc &) {
        std::fputs("digitadd: not enough memory for the operands\n", stderr);
        return 1;
    }
}
