// The choice among the ways of adding, and the run's lines written.
#include "decimal_sum.hpp"

#include "decimal_text.hpp"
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
constexpr std::size_t on_copies_up_to = 500;
static_assert(on_copies_up_to <= print_block, "an operand of the rule is copied in one read");

// The rooms of the readers of the sum from the right and of the echo. Static, not on the
// stack, which may be small; untouched where the operands are read where they lie.
char right_rooms[2][reader_room];
char echo_room[reader_room];

// A copy of operand as a zero-terminated text, for the rule to work on; null where there is
// no memory for it, and changed true where what was read is not what the scan read.
char *copy_text(const operand_bytes &operand, allocation allocate, bool &changed)
{
    char *copy = static_cast<char *>(allocate(operand.length + 1));
    if (copy != nullptr) {
        operand_reader reader(operand, echo_room);
        if (operand.length > 0) {
            std::memcpy(copy, reader.read(0, operand.length), operand.length);
        }
        copy[operand.length] = '\0';
        changed = changed || reader.changed();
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

// Writes "label", the operand and a line end, the operand a block at a time as its reader
// gives it. Gives write_failed with errno, or input_changed where a block is not what the
// scan read: that block is not written, nor the line end.
outcome write_echo_line(const char *label, const operand_bytes &operand, std::FILE *out)
{
    if (std::fputs(label, out) < 0) {
        return {outcome::write_failed, errno};
    }
    // Where the operand stays as it is, one write from where it lies, which its reader hands
    // out whole: a write a block was a measurable part of a run (docs/benchmarks.md, "A file
    // held against writers").
    const std::size_t block = operand.prints == nullptr ? operand.length : print_block;
    operand_reader reader(operand, echo_room);
    for (std::size_t p = 0; p < operand.length; p += block) {
        const std::size_t count = std::min(block, operand.length - p);
        const char *text = reader.read(p, count);
        if (reader.changed()) {
            return outcome::input_changed;
        }
        if (!write_text(text, count, out)) {
            return {outcome::write_failed, errno};
        }
    }
    if (std::fputs(line_end, out) < 0) {
        return {outcome::write_failed, errno};
    }
    return outcome::ok;
}

} // namespace

decimal_sum::~decimal_sum()
{
    std::free(text);
    std::free(a_copy);
    std::free(b_copy);
}

namespace
{

outcome make_sum_with(const held_bytes &bytes, const token &a, const token &b, decimal_sum &sum,
                      allocation allocate)
{
    sum.a = bytes.operand(a.begin, a.length);
    sum.b = bytes.operand(b.begin, b.length);
    const std::size_t n = std::max(a.length, b.length);
    if (n <= on_copies_up_to) {
        sum.way = adding::on_copies;
        bool changed = false;
        sum.a_copy = copy_text(sum.a, allocate, changed);
        sum.b_copy = copy_text(sum.b, allocate, changed);
        sum.text = static_cast<char *>(allocate(n + 2));
        if (sum.a_copy == nullptr || sum.b_copy == nullptr || sum.text == nullptr) {
            return outcome::no_memory;
        }
        std::memset(sum.text, 0, n + 2);
        if (changed || !copied_as_scanned(a, sum.a_copy) || !copied_as_scanned(b, sum.b_copy)) {
            return outcome::input_changed;
        }
        sum.a = {sum.a_copy, a.length};
        sum.b = {sum.b_copy, b.length};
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
    operand_reader ra(sum.a, right_rooms[0]);
    operand_reader rb(sum.b, right_rooms[1]);
    add_decimal_texts_from_the_right(ra, a.length, rb, b.length, sum.text);
    if (ra.changed() || rb.changed()) {
        return outcome::input_changed;
    }
    return outcome::ok;
}

} // namespace

outcome make_sum(const held_bytes &bytes, const token &a, const token &b, decimal_sum &sum)
{
    return make_sum_with(bytes, a, b, sum, [](std::size_t size) { return std::malloc(size); });
}

outcome for_tests::make_sum(const held_bytes &bytes, const token &a, const token &b,
                            decimal_sum &sum, allocation allocate)
{
    return make_sum_with(bytes, a, b, sum, allocate);
}

outcome write_run(const decimal_sum &sum, std::FILE *out)
{
    if (const outcome o = write_echo_line("a:", sum.a, out); o != outcome::ok) {
        return o;
    }
    if (const outcome o = write_echo_line("b:", sum.b, out); o != outcome::ok) {
        return o;
    }
    if (std::fputs("a+b:", out) < 0) {
        return {outcome::write_failed, errno};
    }
    if (sum.way == adding::streamed) {
        if (const outcome o = write_sum_streamed(sum.a, sum.b, out); o != outcome::ok) {
            return o;
        }
    } else if (!write_text(sum.text, std::strlen(sum.text), out)) {
        return {outcome::write_failed, errno};
    }
    if (std::fputs(line_end, out) < 0) {
        return {outcome::write_failed, errno};
    }
    return outcome::ok;
}
