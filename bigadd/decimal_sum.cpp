// The choice among the ways of adding, and the run's lines written.
#include "decimal_sum.hpp"

#include "decimal_text.hpp"
#include "digits/eight_digits.hpp"
#include "output.hpp"
#include "streamed_sum/streamed_sum.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Operands this long or shorter are added by the rule as given, on copies: at this length its
// reversals and copies cost nothing worth measuring.
constexpr std::size_t on_copies_up_to = 500;
static_assert(on_copies_up_to <= fingerprint_block, "an operand of the rule is copied in one read");

// The rooms of the readers of the sum from the right and of the echo. Static, not on the
// stack, which may be small; untouched where the operands are read where they lie.
char right_rooms[2][reader_room];
char echo_room[reader_room];

// An echo from where a held file's bytes lie is written this much at a time.
constexpr std::size_t held_echo_block = std::size_t{1} << 20;

// A copy of operand as a zero-terminated text, for the rule to work on; null where there is
// no memory for it.
char *copy_text(const operand_bytes &operand, allocation allocate)
{
    char *copy = static_cast<char *>(allocate(operand.length + 1));
    if (copy != nullptr) {
        operand_reader reader(operand, echo_room);
        if (operand.length > 0) {
            std::memcpy(copy, reader.read(0, operand.length), operand.length);
        }
        copy[operand.length] = '\0';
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

// Writes text through the gate.
outcome write_text(version_gate *gate, const char *text, std::FILE *out)
{
    return write_block(gate, text, std::strlen(text), out);
}

// Writes "label", the operand and a line end, the operand a block at a time as its reader
// gives it, each block only where the gate lets it: else input_changed, and neither that
// block nor the line end is written. Gives write_failed with errno.
outcome write_echo_line(version_gate *gate, const char *label, const operand_bytes &operand,
                        std::FILE *out)
{
    if (const outcome o = write_text(gate, label, out); o != outcome::ok) {
        return o;
    }
    // In the program's own memory, one write from where it lies, which its reader hands out
    // whole. In a file held against writers, which a writer may break: a MiB a write from
    // where it lies, so that a writer waits out no more than one such write, where the output
    // takes each write at once (a regular file, the null device: copied there, a run at 10^8
    // digits took a third longer, docs/benchmarks.md); else each block is copied before the
    // gate is asked, as a write from where it lies into a pipe that is not read would hold the
    // writer until the pipe is.
    const bool held = operand.fingerprints == nullptr && gate != nullptr && gate->held();
    const bool in_place = held && may_write_where_it_lies(out);
    const std::size_t block = operand.fingerprints != nullptr ? fingerprint_block
                              : in_place                      ? held_echo_block
                              : held                          ? sizeof echo_room
                                                              : operand.length;
    operand_reader reader(operand, echo_room);
    for (std::size_t p = 0; p < operand.length; p += block) {
        const std::size_t count = std::min(block, operand.length - p);
        const char *text = reader.read(p, count);
        if (held && !in_place) {
            text = static_cast<const char *>(std::memcpy(echo_room, text, count));
        }
        const outcome o = in_place ? write_block_where_it_lies(gate, text, count, out)
                                   : write_block(gate, text, count, out);
        if (o != outcome::ok) {
            return o;
        }
    }
    return write_text(gate, line_end, out);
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

outcome make_sum_with(const input_bytes &bytes, const token &a, const token &b, decimal_sum &sum,
                      allocation allocate)
{
    sum.gate = bytes.gate != nullptr ? bytes.gate : &sum.own_gate;
    sum.a = bytes.operand(a.begin, a.length);
    sum.b = bytes.operand(b.begin, b.length);
    sum.a.gate = sum.gate;
    sum.b.gate = sum.gate;
    const std::size_t n = std::max(a.length, b.length);
    if (n <= on_copies_up_to) {
        sum.way = adding::on_copies;
        sum.a_copy = copy_text(sum.a, allocate);
        sum.b_copy = copy_text(sum.b, allocate);
        sum.text = static_cast<char *>(allocate(n + 2));
        if (sum.a_copy == nullptr || sum.b_copy == nullptr || sum.text == nullptr) {
            return outcome::no_memory;
        }
        std::memset(sum.text, 0, n + 2);
        if (!copied_as_scanned(a, sum.a_copy) || !copied_as_scanned(b, sum.b_copy)) {
            sum.gate->shut();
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
    return outcome::ok;
}

} // namespace

outcome make_sum(const input_bytes &bytes, const token &a, const token &b, decimal_sum &sum)
{
    return make_sum_with(bytes, a, b, sum, [](std::size_t size) { return std::malloc(size); });
}

outcome for_tests::make_sum(const input_bytes &bytes, const token &a, const token &b,
                            decimal_sum &sum, allocation allocate)
{
    return make_sum_with(bytes, a, b, sum, allocate);
}

outcome write_run(const decimal_sum &sum, std::FILE *out)
{
    if (const outcome o = write_echo_line(sum.gate, "a:", sum.a, out); o != outcome::ok) {
        return o;
    }
    if (const outcome o = write_echo_line(sum.gate, "b:", sum.b, out); o != outcome::ok) {
        return o;
    }
    if (const outcome o = write_text(sum.gate, "a+b:", out); o != outcome::ok) {
        return o;
    }
    const outcome o = sum.way == adding::streamed ? write_sum_streamed(sum.a, sum.b, out)
                                                  : write_text(sum.gate, sum.text, out);
    if (o != outcome::ok) {
        return o;
    }
    return write_text(sum.gate, line_end, out);
}
