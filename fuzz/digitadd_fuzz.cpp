// digitadd's reading and adding against the reference, the input mapped and read.
#include "digit_sum.hpp"
#include "input.hpp"
#include "memory_input.hpp"
#include "read_token.hpp"
#include "reference.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void check(const std::uint8_t *data, std::size_t size, bool mapped)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const auto [a_text, b_text] = reference::two_tokens(bytes);

    input in;
    open_input(in, memory_input(data, size),
               mapped ? input_way::mapped_if_possible : input_way::read);
    token a;
    token b;
    const reading a_read = read_token(in, a);
    if (a_read != (reference::is_decimal(a_text) ? reading::ok : reading::not_decimal)) {
        std::abort();
    }
    if (a_read != reading::ok) {
        return;
    }
    const reading b_read = read_token(in, b);
    if (b_read != (reference::is_decimal(b_text) ? reading::ok : reading::not_decimal)) {
        std::abort();
    }
    if (b_read != reading::ok) {
        return;
    }
    const char *read = finish_reading(in).data();
    if (std::string(read + a.begin, a.length) != a_text ||
        std::string(read + b.begin, b.length) != b_text) {
        std::abort();
    }
    memory_output out;
    if (write_digit_sum(read + a.begin, a.length, read + b.begin, b.length, out.get()) !=
            writing::ok ||
        out.text() != reference::digit_sum(a_text, b_text)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    check(data, size, true);
    check(data, size, false);
    return 0;
}
