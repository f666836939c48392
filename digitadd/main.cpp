// digitadd: reads a and b and writes only the digits of their sum, added as digit arrays.
#include "digit_sum.hpp"
#include "failure.hpp"
#include "input/input.hpp"
#include "output.hpp"
#include "read_token.hpp"

#include <cstdio>

// How standard input is held: the best the machine offers, but in the builds that tests make
// to try each way (digitadd/CMakeLists.txt).
#ifndef INPUT_WAY
#define INPUT_WAY best
#endif

int main()
{
    prepare_output();
    input in;
    in.open(0, input_way::INPUT_WAY);
    in.end_run_on_fault(input_changed_line);

    token a;
    token b;
    if (const outcome o = read_token(in, a); o != outcome::ok) {
        return fail(in, o);
    }
    if (!a.all_digits) {
        return fail(in, outcome::a_not_decimal);
    }
    if (const outcome o = read_token(in, b); o != outcome::ok) {
        return fail(in, o);
    }
    if (!b.all_digits) {
        return fail(in, outcome::b_not_decimal);
    }
    const input_bytes bytes = in.finish();

    if (const outcome o = write_digit_sum(bytes, a, b, stdout); o != outcome::ok) {
        return fail(in, o);
    }
    return finish_run(in);
}
