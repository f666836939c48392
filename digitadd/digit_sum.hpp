// The sum of the operands as read, written in whichever of the ways of adding suits them.
#pragma once

#include "writing.hpp"

#include <cstddef>
#include <cstdio>

// Writes the digits of a + b to out, with no line end; a and b are la and lb digits '0' to
// '9', most significant first, as the token scan found them.
writing write_digit_sum(const char *a, std::size_t la, const char *b, std::size_t lb,
                        std::FILE *out);
