// The token scan's kernel in vector registers wider than the compiler's types take (x86).
#pragma once

#include <cstddef>

// digit_kernels::digit_blocks in AVX2 registers. Only digit_kernels.cpp includes this, and
// it hands the kernel out only in a set whose width width_supported says this processor has:
// nothing is scanned at a width the processor lacks.
std::size_t digit_blocks_avx2(const char *bytes, std::size_t count);
