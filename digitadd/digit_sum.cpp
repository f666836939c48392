// The choice between the ways of adding.
#include "digit_sum.hpp"

#include "digit_array.hpp"
#include "streamed_sum.hpp"

writing write_digit_sum(const char *a, std::size_t la, const char *b, std::size_t lb,
                        std::FILE *out)
{
    // Both ways give the same bytes; which one is used depends on the operands:
    // - both of fewer than digit_array_elements digits, as the program was first made for:
    //   the rule as given, in digit arrays, each byte checked again as it is stored;
    // - a longer one: the sum added from the top down as it is written, holding neither
    //   digit arrays nor the sum, each byte checked again as it is added.
    if (la < digit_array_elements && lb < digit_array_elements) {
        return write_digit_sum_plain(a, la, b, lb, out);
    }
    return write_sum_streamed(a, la, b, lb, out);
}
