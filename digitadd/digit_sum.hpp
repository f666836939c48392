// The sum of the operands as read, written in whichever of the ways of adding suits them.
#pragma once

#include "outcome.hpp"
#include "read_token.hpp"

#include <cstdio>

// Writes the digits of a + b to out, with no line end; a and b are tokens of bytes of
// digits only, as the token scan found them. Gives write_failed, with the failed write's
// errno, or input_changed where the bytes' gate shut: a byte is no longer a digit, or not
// what the scan read, or the input is no longer one version.
outcome write_digit_sum(const input_bytes &bytes, const token &a, const token &b, std::FILE *out);
