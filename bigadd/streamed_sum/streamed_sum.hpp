// The sum of two long operands of digits only, added from the top down as it is written.
#pragma once

#include "digits/vector_width.hpp"
#include "input/checked_reads.hpp"
#include "input/input_result.hpp"

#include <cstddef>
#include <cstdio>
#include <span>

// Writes the digits of a + b to out from the most significant down as it adds them, a block
// at a time, holding neither a copy of the operands nor the sum; a and b are digits '0' to
// '9', most significant first, as the token scan found them, read through a block_reader each.
// Every byte is checked again as it is added, as the operands may lie in a mapped file that
// changed since: a byte that is no longer a digit, or a block whose copy is not what the scan
// read, shuts the operands' gate, and each block of the sum is written only where the gate
// lets it (input/version_gate.hpp): else input_changed. Gives
// write_failed if writing failed, with errno telling why. Adds with the kernels that
// kernels_for_count gives for the operands, a block of 64 KiB at a time.
input_result write_sum_streamed(const operand_bytes &a, const operand_bytes &b, std::FILE *out);

// What tests, fuzz targets and benchmarks may call besides the above; the program never
// calls into for_tests.
namespace for_tests
{
// write_sum_streamed with the kernels of width w (kernels_for: a width the processor lacks
// gives a narrower one), writing each block into block, whose size, not zero and at most
// fingerprint_block, is the block's: for tests to run every width and to bound what the sum writes.
input_result write_sum_streamed(const operand_bytes &a, const operand_bytes &b, std::FILE *out,
                                vector_width w, std::span<char> block);
} // namespace for_tests
