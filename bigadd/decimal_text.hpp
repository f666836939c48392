// Addition of non-negative integers held as decimal texts, in buffers the caller owns.
#pragma once

#include "input/checked_reads.hpp"

#include <cstddef>

// Reverses text in place; the terminator stays where it is.
void reverse_text(char *text);

// The rule as done on paper: reverses a and b so that each starts with its units digit, adds
// digit by digit with the carry, then reverses a and b back and the sum into order. Writes
// the decimal text of a + b into sum, which must have room for one character more than the
// longer operand, plus the terminator; characters after the terminator are left as they
// were. Each character counts as its code taken as a signed 8-bit value, so characters other
// than digits give a defined, if odd, result.
void add_decimal_texts(char *a, char *b, char *sum);

// The same arithmetic on the operands that a and b read, which need not be terminated: it
// walks from the right-hand ends, without reversing, a byte at a time, a read of each
// operand per block. sum has the same room as above and receives the same bytes, made of
// what the readers gave; where a reader's changed() is true after it, the sum is of bytes
// that are not the scan's.
void add_decimal_texts_from_the_right(operand_reader &a, std::size_t la, operand_reader &b,
                                      std::size_t lb, char *sum);

// What tests, fuzz targets and benchmarks may call besides the above; the program never
// calls into for_tests.
namespace for_tests
{
// The same on la bytes at a and lb at b, read where they lie.
void add_decimal_texts_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb,
                                      char *sum);
} // namespace for_tests
