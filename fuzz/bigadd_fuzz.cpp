// bigadd's reading and adding on one input, against the reference: the same two tokens,
// the same sum, and a and b unchanged by the addition.
#include "decimal_text.hpp"
#include "memory_input.hpp"
#include "read_token.hpp"
#include "reference.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const auto [a_expected, b_expected] = reference::two_tokens(bytes);

    // One reader for all runs: clearing a new block each run would cost more than the run.
    static auto *const in = new input;
    read_from_memory(*in, data, size);
    text_buffer a;
    text_buffer b;
    if (!read_token(*in, a) || !read_token(*in, b)) {
        std::abort();
    }
    if (std::string(a.data, a.size) != a_expected || std::string(b.data, b.size) != b_expected ||
        a.data[a.size] != '\0' || b.data[b.size] != '\0') {
        std::abort();
    }

    // Sized exactly as bigadd sizes it, so that the sanitizer catches a write beyond it.
    const std::size_t room = std::max(a.size, b.size) + 2;
    const auto sum = std::make_unique<char[]>(room);
    add_decimal_texts(a.data, b.data, sum.get());
    if (std::string(a.data, a.size) != a_expected || std::string(b.data, b.size) != b_expected) {
        std::abort(); // a or b not restored
    }
    const std::string expected =
        reference::decimal_text_sum(reference::as_text(a_expected), reference::as_text(b_expected));
    if (std::strlen(sum.get()) != expected.size() || expected != sum.get()) {
        std::abort();
    }
    return 0;
}
