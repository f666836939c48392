// The sum of two long operands of digits only, added from the top down as it is written.
#pragma once

#include "outcome.hpp"
#include "vector_width.hpp"

#include <cstddef>
#include <cstdio>

// Writes the digits of a + b to out from the most significant down as it adds them, a block
// at a time, holding neither a copy of the operands nor the sum; a and b are la and lb
// digits '0' to '9', most significant first, as the token scan found them. Every byte is
// checked again as it is added, as the operands may lie in a mapped file that changed since:
// a byte that is no longer a digit gives input_changed, and the block it lies in is not
// written. Gives write_failed if writing failed, with errno telling why. Adds at the width
// that width_for gives for the operands.
outcome write_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                           std::FILE *out);

// The same at width w, which must be supported here: for tests to run every width.
outcome write_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                           std::FILE *out, vector_width w);
