// Non-negative integers held as arrays of digit values, units digit in element 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Whether token holds nothing but the characters '0' to '9' (an empty token does).
bool is_decimal(const std::string &token);

// Stores the digits of a decimal token into digits, its last character into element 0.
// digits must have room for token.size() elements; those beyond it are left as they are.
void store_digits(const std::string &token, std::int32_t *digits);

// Adds a into b, digit counts la and lb, pushing each carry into the next element of b, then
// writes the sum to out from its most significant digit down, with no line end. Both arrays
// hold n = max(la, lb) digits, zero beyond their own count, and b has element n too, which
// takes the final carry. Returns false if writing failed.
bool add_digit_arrays(const std::int32_t *a, std::int32_t *b, std::size_t la, std::size_t lb,
                      std::FILE *out);
