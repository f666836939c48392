// bigadd's reading and adding against the reference, the input mapped and read.
#include "decimal_sum.hpp"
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
    const auto [a_expected, b_expected] = reference::two_tokens(bytes);

    input in;
    open_input(in, memory_input(data, size),
               mapped ? input_way::mapped_if_possible : input_way::read);
    token a;
    token b;
    if (read_token(in, a) != reading::ok || read_token(in, b) != reading::ok) {
        std::abort();
    }
    const char *read = finish_reading(in).data();
    const operand a_read = {read + a.begin, a.length, a.all_digits};
    const operand b_read = {read + b.begin, b.length, b.all_digits};
    if (std::string(a_read.text, a.length) != a_expected ||
        std::string(b_read.text, b.length) != b_expected ||
        a.all_digits != reference::is_decimal(a_expected) ||
        b.all_digits != reference::is_decimal(b_expected)) {
        std::abort();
    }

    decimal_sum sum;
    memory_output out;
    if (make_sum(a_read, b_read, sum) != making::ok || write_sum(sum, out.get()) != writing::ok) {
        std::abort();
    }
    if (out.text() != reference::decimal_text_sum(reference::as_text(a_expected),
                                                  reference::as_text(b_expected))) {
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
