// The AVX2 width's lanes for the block fingerprint: 32 bytes, four pairs of 32-bit words.
#pragma once

#include <cstdint>
#include <immintrin.h>

// Each operation carries AVX2 as its target and is always inlined into the fingerprint built for it
// (fingerprint_widths.cpp), so the build runs on any x86.
#define FINGERPRINT_LANES_AVX2 __attribute__((target("avx2"), always_inline)) inline

struct fingerprint_lanes_avx2 {
    __m256i v;

    // In each 64-bit lane, the product of its two 32-bit words, each first added to the key's
    // word at its place modulo 2^32.
    FINGERPRINT_LANES_AVX2 static fingerprint_lanes_avx2 pair_products(fingerprint_lanes_avx2 m,
                                                                       fingerprint_lanes_avx2 k)
    {
        const __m256i s = _mm256_add_epi32(m.v, k.v);
        return {_mm256_mul_epu32(s, _mm256_srli_epi64(s, 32))};
    }
    FINGERPRINT_LANES_AVX2 static fingerprint_lanes_avx2 add(fingerprint_lanes_avx2 x,
                                                             fingerprint_lanes_avx2 y)
    {
        return {_mm256_add_epi64(x.v, y.v)};
    }
};
