// Non-negative integers held as arrays of digit values, units digit in element 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Adds a into b, digit counts la and lb, pushing each carry into the next element of b, then
// writes the sum to out from its most significant digit down, with no line end. Both arrays
// hold n = max(la, lb) digits, zero beyond their own count, and b has element n too, which
// takes the final carry. Returns false if writing failed.
bool add_digit_arrays(const std::int32_t *a, std::int32_t *b, std::size_t la, std::size_t lb,
                      std::FILE *out);

// Writes the digits of a + b to out, with no line end; a and b are la and lb digits '0' to
// '9', most significant first. Returns false if writing failed.
bool write_digit_sum(const char *a, std::size_t la, const char *b, std::size_t lb, std::FILE *out);

// The two ways that write_digit_sum adds, which write the same bytes on every input they
// take; exposed so that tests can compare them.
// The rule as given, for operands of up to 99 digits: digit arrays of 100 elements, added by
// add_digit_arrays.
bool write_digit_sum_plain(const char *a, std::size_t la, const char *b, std::size_t lb,
                           std::FILE *out);
// For any length: the digits of the sum from the most significant down as they are added, a
// block at a time, holding neither digit arrays nor the sum.
bool write_digit_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                              std::FILE *out);
