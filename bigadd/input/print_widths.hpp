// The vector widths the block print is taken at, and the one each run takes.
#pragma once

#include "block_print.hpp"

#include <cstddef>

// portable: the plain rule, on any processor; the others x86 vector registers of 16, 32 and
// 64 bytes (SSE2, AVX2, AVX-512 F), each taking a step of that many bytes.
enum class print_width { portable, sse2, avx2, avx512 };

// Every width, narrowest first, for tests and benchmarks to take each the processor has.
constexpr print_width all_print_widths[] = {print_width::portable, print_width::sse2,
                                            print_width::avx2, print_width::avx512};

// Whether this build can take the print at width w on this processor.
bool print_width_supported(print_width w);

// The print of the length bytes at bytes, taken at width w, which must be supported; where
// copy is given, the bytes are copied there and the print is of the copy. print_of and
// copy_and_print take the widest width supported, chosen once per run.
block_print print_at(print_width w, const print_key &key, const char *bytes, char *copy,
                     std::size_t length);

// The width's name, for tests and benchmarks.
const char *print_width_name(print_width w);
