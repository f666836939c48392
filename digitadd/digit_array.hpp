// Non-negative integers as arrays of digit values, units first, added by the rule as given.
#pragma once

#include "input/version_gate.hpp"
#include "outcome.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The digit arrays of the rule: 100 elements, so an operand of up to 99 digits and the
// final carry.
constexpr std::size_t digit_array_elements = 100;

// Adds a into b, digit counts la and lb, pushing each carry into the next element of b, then
// writes the sum to out from its most significant digit down, with no line end. Both arrays
// hold n = max(la, lb) digits, zero beyond their own count, and b has element n too, which
// takes the final carry. Returns false if writing failed, errno telling why.
bool add_digit_arrays(const std::int32_t *a, std::int32_t *b, std::size_t la, std::size_t lb,
                      std::FILE *out);

// Writes the digits of a + b to out as the rule does: a and b, la and lb digits '0' to '9'
// most significant first, are stored into digit arrays and added by add_digit_arrays, whose
// one write is made only where gate (none for bytes of the program's own) lets it. A
// character that is no longer a digit (a mapped input changed) shuts the gate first, and
// gives input_changed before anything is written, as the gate does; an operand of
// digit_array_elements digits or more, which the arrays cannot hold, gives operand_too_long
// and nothing is stored (the program hands such operands to the streamed sum instead).
outcome write_digit_sum_plain(const char *a, std::size_t la, const char *b, std::size_t lb,
                              std::FILE *out, version_gate *gate);
// The same for bytes of the program's own, which have no gate.
outcome write_digit_sum_plain(const char *a, std::size_t la, const char *b, std::size_t lb,
                              std::FILE *out);
