// digitadd: reads two non-negative decimal integers a and b and writes only the digits of
// their sum, adding them as arrays of digit values.
#include "digit_array.hpp"
#include "read_token.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{

// Reports what failed and the cause that errno holds; returns the exit status for it.
int fail(const char *what)
{
    std::fprintf(stderr, "digitadd: %s: %s\n", what, std::strerror(errno));
    return 1;
}

int reject(const char *operand)
{
    std::fprintf(stderr, "digitadd: operand %s is not a decimal number\n", operand);
    return 1;
}

} // namespace

int main()
{
    try {
        std::string a_text;
        std::string b_text;
        if (!read_token(stdin, a_text)) {
            return fail("cannot read standard input");
        }
        if (!is_decimal(a_text)) {
            return reject("a");
        }
        if (!read_token(stdin, b_text)) {
            return fail("cannot read standard input");
        }
        if (!is_decimal(b_text)) {
            return reject("b");
        }

        const std::size_t la = a_text.size();
        const std::size_t lb = b_text.size();
        // One element more than the longer operand, for the final carry.
        const std::size_t elements = std::max(la, lb) + 1;
        std::vector<std::int32_t> a(elements, 0);
        std::vector<std::int32_t> b(elements, 0);
        store_digits(a_text, a.data());
        store_digits(b_text, b.data());

        if (!add_digit_arrays(a.data(), b.data(), la, lb, stdout) || std::fflush(stdout) != 0) {
            return fail("cannot write standard output");
        }
        return 0;
    } catch (const std::bad_alloc &) {
        std::fputs("digitadd: not enough memory for the operands\n", stderr);
        return 1;
    }
}
