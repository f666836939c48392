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

// The two ways that add_digit_arrays adds a into b, its n digits, the carry out of the top
// going into b[n]; they leave the same values on every input and are exposed so that tests
// can compare them.
// The rule as given: each carry is added into the next element of b, in memory, before
// that element's own addition.
void add_digit_arrays_plain(const std::int32_t *a, std::int32_t *b, std::size_t n);
// The same sums with the carry kept in a register and added at the next step (storing it
// into b[i + 1] and loading it back made every step wait for the one before), and with no
// division where a sum is that of two digits and a carry.
void add_digit_arrays_fast(const std::int32_t *a, std::int32_t *b, std::size_t n);
