// digitadd's reading and adding against the reference: mapped, through checked copies, read.
#include "digit_sum.hpp"
#include "input/input.hpp"
#include "memory_input.hpp"
#include "read_token.hpp"
#include "reference.hpp"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace
{

void check(const std::uint8_t *data, std::size_t size, input_way way)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const auto [a_text, b_text] = reference::two_tokens(bytes);

    input in;
    in.open(memory_input(data, size), way);
    token a;
    token b;
    if (read_token(in, a) != outcome::ok || a.all_digits != reference::is_decimal(a_text)) {
        std::abort();
    }
    if (!a.all_digits) {
        return;
    }
    if (read_token(in, b) != outcome::ok || b.all_digits != reference::is_decimal(b_text)) {
        std::abort();
    }
    if (!b.all_digits) {
        return;
    }
    const held_bytes read = in.finish();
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
    // Mapped (and held against writers where the system will), read through checked copies
    // of the mapping, and read.
    for (const input_way way : {input_way::best, input_way::map_unheld, input_way::read}) {
        check(data, size, way);
    }
    return 0;
}
