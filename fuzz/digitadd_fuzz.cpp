// digitadd's reading and adding on one input, against the reference: operands that are not
// decimal numbers rejected, a before b, and otherwise the digits of the sum.
#include "digit_array.hpp"
#include "memory_input.hpp"
#include "read_operand.hpp"
#include "reference.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// What digitadd writes for two operands read as they were, or "" after a rejection.
std::string sum_written(digit_buffer &a, digit_buffer &b)
{
    const std::size_t la = a.size;
    const std::size_t lb = b.size;
    extend_with_zeros(a, std::max(la, lb) + 1);
    extend_with_zeros(b, std::max(la, lb) + 1);
    char *text = nullptr;
    std::size_t length = 0;
    std::FILE *out = open_memstream(&text, &length);
    if (out == nullptr || !add_digit_arrays(a.data, b.data, la, lb, out)) {
        std::abort();
    }
    std::fclose(out);
    std::string written(text, length);
    std::free(text);
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const auto [a_text, b_text] = reference::two_tokens(bytes);

    // One reader for all runs: clearing a new block each run would cost more than the run.
    static auto *const in = new input;
    read_from_memory(*in, data, size);
    digit_buffer a;
    digit_buffer b;
    const reading a_read = read_operand(*in, a);
    if (a_read != (reference::is_decimal(a_text) ? reading::ok : reading::not_decimal)) {
        std::abort();
    }
    if (a_read != reading::ok) {
        return 0;
    }
    const reading b_read = read_operand(*in, b);
    if (b_read != (reference::is_decimal(b_text) ? reading::ok : reading::not_decimal)) {
        std::abort();
    }
    if (b_read != reading::ok) {
        return 0;
    }
    if (a.size != a_text.size() || b.size != b_text.size()) {
        std::abort();
    }
    if (sum_written(a, b) != reference::digit_sum(a_text, b_text)) {
        std::abort();
    }
    return 0;
}
