// Adding digits a vector register at a step, on processors with no widths but words.
#include "digit_steps.hpp"

std::size_t add_digit_steps(vector_width /*w*/, const char * /*a*/, const char * /*b*/,
                            std::size_t /*count*/, int & /*carry*/, char * /*out*/)
{
    return 0;
}
