// Scanning runs of digits a vector register at a time, at the widths that vector_width names.
#pragma once

#include "vector_width.hpp"

#include <cstddef>

// The bytes the scan takes at a step, as its callers step too.
constexpr std::size_t digit_scan_block = 64;

// How many bytes from bytes on, a whole number of blocks of digit_scan_block and at most
// count, are all '0' to '9': the scan stops before the first block that holds another byte.
// Only the bytes' values are looked at. Scans nothing for vector_width::words and sse2, whose
// 16 bytes the callers' own scan takes with the compiler's vector types, nor for a width this
// processor has not (the caller asks width_supported); avx512 scans as avx2 does.
std::size_t digit_blocks(vector_width w, const char *bytes, std::size_t count);
