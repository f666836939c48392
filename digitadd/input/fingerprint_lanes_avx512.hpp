// The AVX-512 width's lanes for the block fingerprint: 64 bytes, eight pairs of 32-bit words.
#pragma once

#include <cstdint>
#include <immintrin.h>

// Each operation carries AVX-512 F as its target and is always inlined into the fingerprint built
// for it (fingerprint_widths.cpp), so the build runs on any x86-64.
#define FINGERPRINT_LANES_AVX512 __attribute__((target("avx512f"), always_inline)) inline

struct fingerprint_lanes_avx512 {
    __m512i v;

    // In each 64-bit lane, the product of its two 32-bit words, each first added to the key's
    // word at its place modulo 2^32.
    FINGERPRINT_LANES_AVX512 static fingerprint_lanes_avx512
    pair_products(fingerprint_lanes_avx512 m, fingerprint_lanes_avx512 k)
    {
        // The zero-masking forms with every lane taken: g++ 12 warns of the plain ones'
        // undefined source.
        const __mmask8 every = 0xFF;
        const __m512i s = _mm512_add_epi32(m.v, k.v);
        return {_mm512_maskz_mul_epu32(every, s, _mm512_maskz_srli_epi64(every, s, 32))};
    }
    FINGERPRINT_LANES_AVX512 static fingerprint_lanes_avx512 add(fingerprint_lanes_avx512 x,
                                                                 fingerprint_lanes_avx512 y)
    {
        return {_mm512_add_epi64(x.v, y.v)};
    }
};
