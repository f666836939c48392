// The adding steps' kernels in vector registers of 16, 32 and 64 bytes (x86).
#pragma once

#include <cstddef>

// digit_kernels::add_digit_steps in SSE2, AVX2 and AVX-512 registers, words taking what is
// left below the last whole register. Only digit_kernels.cpp includes this, and it hands a
// kernel out only in a set whose width width_supported says this processor has: nothing is
// added at a width the processor lacks.
std::size_t add_digit_steps_sse2(const char *a, const char *b, std::size_t count, int &carry,
                                 char *out);
std::size_t add_digit_steps_avx2(const char *a, const char *b, std::size_t count, int &carry,
                                 char *out);
#if defined(__x86_64__)
std::size_t add_digit_steps_avx512(const char *a, const char *b, std::size_t count, int &carry,
                                   char *out);
#endif
