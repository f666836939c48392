// Addition of non-negative integers held as decimal texts, in buffers the caller owns.
#pragma once

#include "digits/check_value.hpp"
#include "digits/vector_width.hpp"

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

// The same arithmetic, for la characters at a and lb at b, which need not be terminated and
// are only read: it walks from the right-hand ends, without reversing, a vector register or
// eight digits at a step wherever that many characters of each operand are digits, with the
// kernels that kernels_for_count gives for the operands. sum has the same room as above and
// receives the same bytes. Adds the check values (digits/check_value.hpp) of the characters of
// a and b it read to check_a and check_b, each operand's first at position 0.
void add_decimal_texts_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb,
                                      char *sum, check_value &check_a, check_value &check_b);

// The same with the kernels of width w (kernels_for: a width the processor lacks gives a
// narrower one): for tests to run every width.
void add_decimal_texts_from_the_right(const char *a, std::size_t la, const char *b, std::size_t lb,
                                      char *sum, check_value &check_a, check_value &check_b,
                                      vector_width w);
