// digitadd's reading and adding against the reference: mapped, through checked copies, read.
#include "digit_sum.hpp"
#include "input/input.hpp"
#include "input_ways.hpp"
#include "memory_input.hpp"
#include "read_token.hpp"
#include "reference.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace
{

// Reads the tokens one by one, matching each digit flag with the reference, and compares the
// printed digit sum at the end. A token that is not all digits ends the check early, so finish()
// and the sum are reached only with two decimal operands.
void check(input &in, const std::string &bytes)
{
    const auto [a_text, b_text] = reference::two_tokens(bytes);

    token a;
    token b;
    if (read_token(in, a) != outcome::ok || a.all_digits != reference::is_decimal(a_text)) {
        std::abort();
    }
    // Ends the run without an abort, and before b is read: the flag has just been found to agree
    // with the reference.
    if (!a.all_digits) {
        return;
    }
    if (read_token(in, b) != outcome::ok || b.all_digits != reference::is_decimal(b_text)) {
        std::abort();
    }
    if (!b.all_digits) {
        return;
    }
    const input_bytes read = in.finish();
    if (std::string(read.bytes.data() + a.begin, a.length) != a_text ||
        std::string(read.bytes.data() + b.begin, b.length) != b_text) {
        std::abort();
    }
    memory_output out;
    if (write_digit_sum(read, a, b, out.get()) != outcome::ok ||
        out.text() != reference::digit_sum(a_text, b_text)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    check_each_way(data, size, check);
    return 0;
}
