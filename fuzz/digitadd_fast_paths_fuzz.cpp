// digitadd's fast paths against the plain rules they stand in for, on operands from the input.
#include "ctrl_z_searches.hpp"
#include "digit_array.hpp"
#include "digits/vector_width.hpp"
#include "fingerprint_ways.hpp"
#include "memory_input.hpp"
#include "operands.hpp"
#include "read_token.hpp"
#include "reference.hpp"
#include "scan_starts.hpp"
#include "streamed_sums.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

// Runs the fast searches and sums on pieces of the fuzzer's input and aborts where one differs
// from its plain rule or the reference. The input is split once: rest and start feed the token,
// Ctrl-Z and fingerprint comparisons; a, b and shift feed the streamed sum.
void compare_token_scans(const std::string &bytes, std::size_t start)
{
    from_two_starts(start, [&](std::size_t p) {
        const std::size_t plain = digits_end_plain(bytes.data(), p, bytes.size());
        // One plain result per start serves for all widths; those the processor does not support
        // are passed over.
        for (const vector_width w : all_widths) {
            if (width_supported(w) &&
                for_tests::digits_end(bytes.data(), p, bytes.size(), w) != plain) {
                std::abort();
            }
        }
    });
}

void compare_streamed_sum(const std::string &a_bytes, const std::string &b_bytes, std::size_t shift)
{
    const std::string a = digits_of(a_bytes);
    const std::string b = digits_of(b_bytes);
    const std::string text = reference::digit_sum(a, b);
    compare_streamed_sums(a, b, shift, text);
    // The plain rule joins in only where both operands are shorter than digit_array_elements; an
    // operand of just that length already leaves the streamed sum to the reference alone.
    if (a.size() < digit_array_elements && b.size() < digit_array_elements) {
        memory_output rule;
        if (write_digit_sum_plain(a.data(), a.size(), b.data(), b.size(), rule.get()) !=
                outcome::ok ||
            rule.text() != text) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const input_operands in(data, size);
    compare_token_scans(in.rest, in.start);
    compare_streamed_sum(in.a, in.b, in.shift);
    compare_ctrl_z_searches(in.rest, in.start);
    compare_fingerprints(in.rest.data(), in.rest.size(), in.start);
    return 0;
}
