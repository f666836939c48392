// The choice between the ways of adding.
#include "digit_sum.hpp"

#include "digit_array.hpp"
#include "streamed_sum/streamed_sum.hpp"

namespace
{

// The rooms of the rule's readers. Static, not on the stack, which may be small; untouched
// where the operands are read where they lie.
char rule_rooms[2][reader_room];

} // namespace

outcome write_digit_sum(const input_bytes &bytes, const token &a, const token &b, std::FILE *out)
{
    const operand_bytes ta = bytes.operand(a.begin, a.length);
    const operand_bytes tb = bytes.operand(b.begin, b.length);
    // Both ways give the same bytes; which one is used depends on the operands:
    // - both of fewer than digit_array_elements digits, which the arrays hold: the rule as
    //   given, in digit arrays, each byte checked again as it is stored;
    // - a longer one: the sum added from the top down as it is written, holding neither
    //   digit arrays nor the sum, each byte checked again as it is added.
    if (a.length < digit_array_elements && b.length < digit_array_elements) {
        operand_reader ra(ta, rule_rooms[0]);
        operand_reader rb(tb, rule_rooms[1]);
        const char *da = ra.read(0, a.length);
        const char *db = rb.read(0, b.length);
        return write_digit_sum_plain(da, a.length, db, b.length, out, bytes.gate);
    }
    return write_sum_streamed(ta, tb, out);
}
