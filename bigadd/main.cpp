// bigadd: prompts for a and b, echoes them and prints their sum, added as done on paper.
#include "decimal_sum.hpp"
#include "failure.hpp"
#include "input/input.hpp"
#include "output.hpp"
#include "prompt.hpp"
#include "read_token.hpp"

#include <cerrno>
#include <cstdio>

// How standard input is held: the best the machine offers, but in the builds that tests make
// to try each way (bigadd/CMakeLists.txt).
#ifndef INPUT_WAY
#define INPUT_WAY best
#endif

namespace
{

// "输入a:" and "输入b:" in GBK (code page 936), written as these bytes.
constexpr char prompt_a[] = "\xCA\xE4\xC8\xEB"
                            "a:";
constexpr char prompt_b[] = "\xCA\xE4\xC8\xEB"
                            "b:";

} // namespace

int main()
{
    prepare_output();
    input in;
    in.open(0, input_way::INPUT_WAY);
    in.end_run_on_fault(input_changed_line);

    token a;
    token b;
    if (!write_prompt(prompt_a)) {
        return fail(in, {outcome::write_failed, errno});
    }
    if (const outcome o = read_token(in, a); o != outcome::ok) {
        return fail(in, o);
    }
    if (!write_prompt(prompt_b)) {
        return fail(in, {outcome::write_failed, errno});
    }
    if (const outcome o = read_token(in, b); o != outcome::ok) {
        return fail(in, o);
    }
    // The echo reads a and b first, each block compared with the scan's fingerprint before it
    // is written: the input need not compare those blocks beforehand too.
    const byte_run echoed[] = {{a.begin, a.length}, {b.begin, b.length}};
    const input_bytes bytes = in.finish(echoed);

    // Made before anything is echoed, so that a lack of memory leaves no half-written run.
    decimal_sum sum;
    if (const outcome o = make_sum(bytes, a, b, sum); o != outcome::ok) {
        return fail(in, o);
    }
    if (const outcome o = write_run(sum, stdout); o != outcome::ok) {
        return fail(in, o);
    }
    return finish_run(in);
}
