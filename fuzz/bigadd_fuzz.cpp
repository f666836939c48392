// bigadd's reading and adding against the reference: mapped, through checked copies, read.
#include "decimal_sum.hpp"
#include "input/input.hpp"
#include "input_ways.hpp"
#include "memory_input.hpp"
#include "output.hpp"
#include "read_token.hpp"
#include "reference.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace
{

// Reads two tokens from the input, holds their bytes and digit flags against the reference, then
// adds them and compares the whole printed text. A failed step or a mismatch aborts, which the
// fuzzer reports as a crash.
void check(input &in, const std::string &bytes)
{
    const auto [a_expected, b_expected] = reference::two_tokens(bytes);

    token a;
    token b;
    // Both reads move through the same input, and || runs them left to right, so a is the first
    // token and b the second.
    if (read_token(in, a) != outcome::ok || read_token(in, b) != outcome::ok) {
        std::abort();
    }
    const input_bytes read = in.finish();
    const std::string a_text = reference::as_text(a_expected);
    const std::string b_text = reference::as_text(b_expected);
    // A token holds only a begin and a length, which count into the bytes that finish() gives.
    if (std::string(read.bytes.data() + a.begin, a.length) != a_text ||
        std::string(read.bytes.data() + b.begin, b.length) != b_text ||
        a.all_digits != reference::is_decimal(a_expected) ||
        b.all_digits != reference::is_decimal(b_expected)) {
        std::abort();
    }

    decimal_sum sum;
    memory_output out;
    if (make_sum(read, a, b, sum) != outcome::ok || write_run(sum, out.get()) != outcome::ok) {
        std::abort();
    }
    // The output must match to the last byte: 12 and 9 give the lines a:12, b:9 and a+b:21.
    if (out.text() != "a:" + a_text + line_end + "b:" + b_text + line_end +
                          "a+b:" + reference::decimal_text_sum(a_text, b_text) + line_end) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    check_each_way(data, size, check);
    return 0;
}
