// Scanning runs of digits, on processors with no widths but words.
#include "digit_scan.hpp"

std::size_t digit_blocks(vector_width /*w*/, const char * /*bytes*/, std::size_t /*count*/)
{
    return 0;
}
