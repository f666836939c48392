// The vector widths the block fingerprint is taken at, and the one each run takes.
#pragma once

#include "block_fingerprint.hpp"

#include <cstddef>

// portable: the plain rule, on any processor; the others x86 vector registers of 16, 32 and
// 64 bytes (SSE2, AVX2, AVX-512 F), each taking a step of that many bytes.
enum class fingerprint_width { portable, sse2, avx2, avx512 };

// Every width, narrowest first, for tests and benchmarks to take each the processor has.
constexpr fingerprint_width all_fingerprint_widths[] = {
    fingerprint_width::portable, fingerprint_width::sse2, fingerprint_width::avx2,
    fingerprint_width::avx512};

// Whether this build can take the fingerprint at width w on this processor.
bool fingerprint_width_supported(fingerprint_width w);

// The fingerprint of the length bytes at bytes, taken at width w, which must be supported; where
// copy is given, the bytes are copied there and the fingerprint is of the copy. fingerprint_of and
// copy_and_fingerprint take the widest width supported, chosen once per run.
block_fingerprint fingerprint_at(fingerprint_width w, const fingerprint_key &key, const char *bytes,
                                 char *copy, std::size_t length);

// The width's name, for tests and benchmarks.
const char *fingerprint_width_name(fingerprint_width w);
