// Adding digits a vector register at a step, at the widths that vector_width names.
#pragma once

#include "vector_width.hpp"

#include <cstddef>

// Adds count digits of a and of b (b null: as many '0') and the carry into the last of them,
// a step of the width's lanes at a time from the right-hand end, writing the digits of each
// step to out, which has room for count. Stops before a step that holds a byte that is not
// '0' to '9', writing nothing of it, and where fewer than a step's lanes are left. Gives how
// many positions at the right-hand end it added; carry, 0 or 1, becomes the carry out of the
// leftmost of them. Adds nothing for vector_width::words, at which the callers add eight
// digits to a word themselves, nor for a width this processor has not (the caller asks
// width_supported).
std::size_t add_digit_steps(vector_width w, const char *a, const char *b, std::size_t count,
                            int &carry, char *out);
