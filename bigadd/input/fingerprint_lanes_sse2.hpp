// The SSE2 width's lanes for the block fingerprint: 16 bytes, two pairs of 32-bit words.
#pragma once

#include <cstdint>
#include <emmintrin.h>

// Each operation carries SSE2 as its target and is always inlined into the fingerprint built for it
// (fingerprint_widths.cpp).
#define FINGERPRINT_LANES_SSE2 __attribute__((target("sse2"), always_inline)) inline

struct fingerprint_lanes_sse2 {
    __m128i v;

    // In each 64-bit lane, the product of its two 32-bit words, each first added to the key's
    // word at its place modulo 2^32.
    FINGERPRINT_LANES_SSE2 static fingerprint_lanes_sse2 pair_products(fingerprint_lanes_sse2 m,
                                                                       fingerprint_lanes_sse2 k)
    {
        const __m128i s = _mm_add_epi32(m.v, k.v);
        return {_mm_mul_epu32(s, _mm_srli_epi64(s, 32))};
    }
    FINGERPRINT_LANES_SSE2 static fingerprint_lanes_sse2 add(fingerprint_lanes_sse2 x,
                                                             fingerprint_lanes_sse2 y)
    {
        return {_mm_add_epi64(x.v, y.v)};
    }
};
