// The choice between the ways of adding.
#include "digit_sum.hpp"

#include "digit_array.hpp"
#include "digits/streamed_sum.hpp"

outcome write_digit_sum(std::span<const char> bytes, const token &a, const token &b, std::FILE *out)
{
    const char *ta = bytes.data() + a.begin;
    const char *tb = bytes.data() + b.begin;
    // Both ways give the same bytes; which one is used depends on the operands:
    // - both of fewer than digit_array_elements digits, which the arrays hold: the rule as
    //   given, in digit arrays, each byte checked again as it is stored;
    // - a longer one: the sum added from the top down as it is written, holding neither
    //   digit arrays nor the sum, each byte checked again as it is added, and what it added
    //   compared with what the token scan saw.
    if (a.length < digit_array_elements && b.length < digit_array_elements) {
        return detail::write_digit_sum_plain(ta, a.length, tb, b.length, out, a.check, b.check);
    }
    return write_sum_streamed(ta, a.length, tb, b.length, out, a.check, b.check);
}
