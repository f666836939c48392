// The sum of two long operands of digits only, added from the top down as it is written.
#pragma once

#include "check_value.hpp"
#include "outcome.hpp"
#include "vector_width.hpp"

#include <cstddef>
#include <cstdio>
#include <span>

// Writes the digits of a + b to out from the most significant down as it adds them, a block
// at a time, holding neither a copy of the operands nor the sum; a and b are la and lb
// digits '0' to '9', most significant first, as the token scan found them. Every byte is
// checked again as it is added, as the operands may lie in a mapped file that changed since:
// a byte that is no longer a digit gives input_changed, and the block it lies in is not
// written; so does, once the sum is written, a check value of the bytes added (check_value.hpp)
// other than the scan's, scanned_a and scanned_b, as where digits were changed for digits.
// Gives write_failed if writing failed, with errno telling why. Adds with the kernels that
// kernels_for_count gives for the operands, a block of 64 KiB at a time.
outcome write_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                           std::FILE *out, const check_value &scanned_a,
                           const check_value &scanned_b);

// The same with the kernels of width w (kernels_for: a width the processor lacks gives a
// narrower one), writing each block into block, whose size, not zero, is the block's: for
// tests to run every width and to bound what the sum writes.
outcome write_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                           std::FILE *out, const check_value &scanned_a,
                           const check_value &scanned_b, vector_width w, std::span<char> block);
