// The token scan's kernels in vector registers (x86).
#pragma once

#include "check_value.hpp"

#include <cstddef>

// digit_kernels::digit_blocks in SSE2 and AVX2 registers. Only digit_kernels.cpp includes
// this, and it hands a kernel out only in a set whose width width_supported says this
// processor has: nothing is scanned at a width the processor lacks.
std::size_t digit_blocks_sse2(const char *bytes, std::size_t count, check_value &check);
std::size_t digit_blocks_avx2(const char *bytes, std::size_t count, check_value &check);
