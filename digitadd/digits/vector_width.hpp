// The widths of vector registers that the digits can be added and scanned at.
#pragma once

#include <cstddef>

// portable: on any processor, a block of 64 bytes tested in the compiler's 16-byte vector
// types and added eight digits to a 64-bit word; the others x86 vector registers of 16, 32
// and 64 bytes (SSE2, AVX2, AVX-512 with BW and VBMI). At AVX-512 only the sums take 64
// bytes at a step: the token scan takes the 32 of AVX2 (digit_kernels.cpp).
enum class vector_width { portable, sse2, avx2, avx512 };

// Every width, narrowest first, for tests and benchmarks to run each that the processor has.
constexpr vector_width all_widths[] = {vector_width::portable, vector_width::sse2,
                                       vector_width::avx2, vector_width::avx512};

// Whether this build can use width w on this processor.
bool width_supported(vector_width w);

// The widest width supported here, found once per run.
vector_width best_width();

// Jobs over fewer bytes than this take the portable width: asking the processor, which can trap to
// a hypervisor, would cost them more than a wider register saves.
constexpr std::size_t wide_from = std::size_t{1} << 18;

// The width for a job over count bytes: best_width() from wide_from on, else portable.
vector_width width_for(std::size_t count);

// The width's name, for tests and benchmarks.
const char *width_name(vector_width w);
