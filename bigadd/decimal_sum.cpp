// The choice among the ways of adding, and the sum written.
#include "decimal_sum.hpp"

#include "decimal_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// Operands this long or shorter are what the program was first made for.
constexpr std::size_t plain_length = 500;

// o's text: its characters up to the first zero byte, if it holds one, as a terminated
// string would end there. Nothing after that byte can change any output.
operand text_of(const operand &o)
{
    if (o.all_digits) {
        return o;
    }
    const void *zero = std::memchr(o.text, '\0', o.length);
    if (zero == nullptr) {
        return o;
    }
    // Counted as addresses: a pointer difference over 2 GiB overflows a 32-bit ptrdiff_t.
    const auto length = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(zero) -
                                                 reinterpret_cast<std::uintptr_t>(o.text));
    return {o.text, length, false};
}

// A copy of an operand as a zero-terminated text, for the rule to work on.
char *copy_text(const operand &o)
{
    char *text = static_cast<char *>(std::malloc(o.length + 1));
    if (text != nullptr) {
        if (o.length > 0) {
            std::memcpy(text, o.text, o.length);
        }
        text[o.length] = '\0';
    }
    return text;
}

// Whether the copy of o still holds what the token scan found: digits only where it found
// them, and no zero byte before its end. (A mapped input may have changed since.)
bool copied_as_scanned(const operand &o, const char *copy)
{
    if (!o.all_digits) {
        return std::memchr(copy, '\0', o.length) == nullptr;
    }
    return std::all_of(copy, copy + o.length, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

decimal_sum::~decimal_sum()
{
    std::free(text);
    std::free(a_copy);
    std::free(b_copy);
}

making make_sum(const operand &a, const operand &b, decimal_sum &sum)
{
    sum.a = text_of(a);
    sum.b = text_of(b);
    const std::size_t n = std::max(sum.a.length, sum.b.length);
    // Every way gives the same bytes; which one is used depends on the operands:
    // - both of at most plain_length characters: copies of them, added by the rule as
    //   given, whose reversals cost nothing at that size, and echoed, so that the echo and
    //   the sum are of the same bytes;
    // - a longer one, both of digits only: nothing now; the sum is added from the top down
    //   as it is written, holding neither copies nor the sum;
    // - a longer one, and a byte other than a digit in either: added from the right-hand
    //   ends into the sum's buffer, the operands read where they lie.
    if (n <= plain_length) {
        sum.a_copy = copy_text(sum.a);
        sum.b_copy = copy_text(sum.b);
        sum.text = static_cast<char *>(std::calloc(n + 2, 1));
        if (sum.a_copy == nullptr || sum.b_copy == nullptr || sum.text == nullptr) {
            return making::no_memory;
        }
        if (!copied_as_scanned(sum.a, sum.a_copy) || !copied_as_scanned(sum.b, sum.b_copy)) {
            return making::input_changed;
        }
        sum.a.text = sum.a_copy;
        sum.b.text = sum.b_copy;
        add_decimal_texts(sum.a_copy, sum.b_copy, sum.text);
        return making::ok;
    }
    if (sum.a.all_digits && sum.b.all_digits) {
        return making::ok;
    }
    sum.text = static_cast<char *>(std::malloc(n + 2));
    if (sum.text == nullptr) {
        return making::no_memory;
    }
    add_decimal_texts_from_the_right(sum.a.text, sum.a.length, sum.b.text, sum.b.length, sum.text);
    return making::ok;
}

writing write_sum(const decimal_sum &sum, std::FILE *out)
{
    if (sum.text == nullptr) {
        return write_sum_streamed(sum.a.text, sum.a.length, sum.b.text, sum.b.length, out);
    }
    const std::size_t length = std::strlen(sum.text);
    return std::fwrite(sum.text, 1, length, out) == length ? writing::ok : writing::failed;
}
