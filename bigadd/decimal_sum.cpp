// The choice among the ways of adding, and the run's lines written.
#include "decimal_sum.hpp"

#include "decimal_text.hpp"
#include "digits/digit_kernels.hpp"
#include "digits/eight_digits.hpp"
#include "digits/streamed_sum.hpp"
#include "output.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{

// Operands this long or shorter are added by the rule as given, on copies: at this length its
// reversals and copies cost nothing worth measuring.
constexpr std::size_t plain_length = 500;

// A copy of length characters at text as a zero-terminated text, for the rule to work on.
char *copy_text(const char *text, std::size_t length, allocation allocate)
{
    char *copy = static_cast<char *>(allocate(length + 1));
    if (copy != nullptr) {
        if (length > 0) {
            std::memcpy(copy, text, length);
        }
        copy[length] = '\0';
    }
    return copy;
}

// Whether the copy of t still holds what the token scan found: digits only where it found
// them, and no zero byte before its end. (A mapped input may have changed since.)
bool copied_as_scanned(const token &t, const char *copy)
{
    if (!t.all_digits) {
        return std::memchr(copy, '\0', t.length) == nullptr;
    }
    return std::all_of(copy, copy + t.length, is_digit);
}

bool write_text(const char *text, std::size_t length, std::FILE *out)
{
    return length == 0 || std::fwrite(text, 1, length, out) == length;
}

// The check value of count bytes, through the token scan's kernels where they are digits.
check_value check_of(const char *bytes, std::size_t count, const digit_kernels &kernels)
{
    check_value check;
    std::size_t p = 0;
    for (;;) {
        check_value blocks;
        const std::size_t passed = kernels.digit_blocks(bytes + p, count - p, blocks);
        check.add(blocks, p);
        p += passed;
        const std::size_t rest = std::min(count - p, digit_scan_block);
        fold_bytes(check, bytes + p, rest, p);
        p += rest;
        if (p == count) {
            return check;
        }
    }
}

// Writes an operand's text from where it lies in the input: each block copied, folded and
// written from the copy, so that the bytes written are the bytes folded. changed becomes true
// where their check value is not scanned.
bool write_echo(const char *text, std::size_t length, const check_value &scanned, bool &changed,
                std::FILE *out)
{
    // Static, not on the stack, which may be small.
    static char block[std::size_t{1} << 16];
    const digit_kernels &kernels = kernels_for_count(length); // by the whole, as the scan's
    check_value check;
    for (std::size_t p = 0; p < length; p += sizeof block) {
        const std::size_t count = std::min(length - p, sizeof block);
        std::memcpy(block, text + p, count);
        check.add(check_of(block, count, kernels), p);
        if (!write_text(block, count, out)) {
            return false;
        }
    }
    changed = changed || check != scanned;
    return true;
}

bool write_line(const char *label, const char *text, std::size_t length, std::FILE *out)
{
    return std::fputs(label, out) >= 0 && write_text(text, length, out) &&
           std::fputs(line_end, out) >= 0;
}

// The same for an operand echoed from where it lies.
bool write_echo_line(const char *label, const char *text, std::size_t length,
                     const check_value &scanned, bool &changed, std::FILE *out)
{
    return std::fputs(label, out) >= 0 && write_echo(text, length, scanned, changed, out) &&
           std::fputs(line_end, out) >= 0;
}

} // namespace

decimal_sum::~decimal_sum()
{
    std::free(text);
    std::free(a_copy);
    std::free(b_copy);
}

outcome make_sum(std::span<const char> bytes, const token &a, const token &b, decimal_sum &sum)
{
    return make_sum(bytes, a, b, sum, [](std::size_t size) { return std::malloc(size); });
}

outcome make_sum(std::span<const char> bytes, const token &a, const token &b, decimal_sum &sum,
                 allocation allocate)
{
    sum.a = bytes.data() + a.begin;
    sum.la = a.length;
    sum.b = bytes.data() + b.begin;
    sum.lb = b.length;
    sum.check_a = a.check;
    sum.check_b = b.check;
    const std::size_t n = std::max(a.length, b.length);
    if (n <= plain_length) {
        sum.way = adding::plain;
        sum.a_copy = copy_text(sum.a, sum.la, allocate);
        sum.b_copy = copy_text(sum.b, sum.lb, allocate);
        sum.text = static_cast<char *>(allocate(n + 2));
        if (sum.a_copy == nullptr || sum.b_copy == nullptr || sum.text == nullptr) {
            return outcome::no_memory;
        }
        std::memset(sum.text, 0, n + 2);
        if (!copied_as_scanned(a, sum.a_copy) || !copied_as_scanned(b, sum.b_copy) ||
            check_of(sum.a_copy, sum.la, kernels_for_count(sum.la)) != a.check ||
            check_of(sum.b_copy, sum.lb, kernels_for_count(sum.lb)) != b.check) {
            return outcome::input_changed;
        }
        sum.a = sum.a_copy;
        sum.b = sum.b_copy;
        add_decimal_texts(sum.a_copy, sum.b_copy, sum.text);
        return outcome::ok;
    }
    if (a.all_digits && b.all_digits) {
        sum.way = adding::streamed;
        return outcome::ok;
    }
    sum.way = adding::from_the_right;
    sum.text = static_cast<char *>(allocate(n + 2));
    if (sum.text == nullptr) {
        return outcome::no_memory;
    }
    check_value added_a;
    check_value added_b;
    add_decimal_texts_from_the_right(sum.a, sum.la, sum.b, sum.lb, sum.text, added_a, added_b);
    if (added_a != a.check || added_b != b.check) {
        return outcome::input_changed;
    }
    return outcome::ok;
}

outcome write_run(const decimal_sum &sum, std::FILE *out)
{
    // The plain way echoes its copies, which were checked as they were made. The streamed
    // sum, which comes after the echo, reads and folds every byte of both operands again, so
    // a byte changed before it was echoed is told by the sum unless it was changed back
    // meanwhile; echoed from where they lie, the operands cost no copy, which from a file to
    // /dev/null at 10^8 digits is a third of the run. Only the sum from the right, made
    // before the echo, leaves the echo to be folded on its own.
    bool echo_changed = false;
    const bool echoed =
        sum.way != adding::from_the_right
            ? write_line("a:", sum.a, sum.la, out) && write_line("b:", sum.b, sum.lb, out)
            : write_echo_line("a:", sum.a, sum.la, sum.check_a, echo_changed, out) &&
                  write_echo_line("b:", sum.b, sum.lb, sum.check_b, echo_changed, out);
    if (!echoed || std::fputs("a+b:", out) < 0) {
        return {outcome::write_failed, errno};
    }
    if (sum.way == adding::streamed) {
        if (const outcome o =
                write_sum_streamed(sum.a, sum.la, sum.b, sum.lb, out, sum.check_a, sum.check_b);
            o != outcome::ok) {
            return o;
        }
    } else if (!write_text(sum.text, std::strlen(sum.text), out)) {
        return {outcome::write_failed, errno};
    }
    if (std::fputs(line_end, out) < 0) {
        return {outcome::write_failed, errno};
    }
    if (echo_changed) {
        return outcome::input_changed;
    }
    return outcome::ok;
}
