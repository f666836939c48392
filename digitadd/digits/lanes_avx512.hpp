// The AVX-512 width's lanes: 64 bytes in an AVX-512 register, and what the kernels do with them.
#pragma once

#include <cstdint>
#include <immintrin.h>

// Each operation carries AVX-512 BW and VBMI as its target and is always inlined into the
// kernels built for it (digit_kernels.cpp), so the build runs on any x86-64 and no call is
// left in their loops. Comparisons give masks: no movemask, and the carries are added under
// one.
#define LANES_AVX512 __attribute__((target("avx512bw,avx512vbmi"), always_inline)) inline

struct lanes_avx512 {
    static constexpr unsigned count = 64;
    static constexpr bool adds_in_words = false;
    __m512i v;

    LANES_AVX512 static lanes_avx512 load(const char *p) { return {_mm512_loadu_si512(p)}; }
    LANES_AVX512 static void store(char *p, lanes_avx512 x) { _mm512_storeu_si512(p, x.v); }
    LANES_AVX512 static lanes_avx512 splat(char c) { return {_mm512_set1_epi8(c)}; }
    LANES_AVX512 static lanes_avx512 add(lanes_avx512 x, lanes_avx512 y)
    {
        return {_mm512_add_epi8(x.v, y.v)};
    }
    LANES_AVX512 static lanes_avx512 sub(lanes_avx512 x, lanes_avx512 y)
    {
        return {_mm512_sub_epi8(x.v, y.v)};
    }
    // Unsigned, as the operations below that compare.
    LANES_AVX512 static lanes_avx512 min(lanes_avx512 x, lanes_avx512 y)
    {
        return {_mm512_min_epu8(x.v, y.v)};
    }
    LANES_AVX512 static lanes_avx512 max(lanes_avx512 x, lanes_avx512 y)
    {
        return {_mm512_max_epu8(x.v, y.v)};
    }
    LANES_AVX512 static bool none_above(lanes_avx512 x, lanes_avx512 n)
    {
        return _mm512_cmpgt_epu8_mask(x.v, n.v) == 0;
    }
    // Bit j set where lane j is above n.
    LANES_AVX512 static std::uint64_t above(lanes_avx512 x, lanes_avx512 n)
    {
        return _mm512_cmpgt_epu8_mask(x.v, n.v);
    }
    // The lanes in the other order. (The merging form, with every lane taken: g++ 12 warns of
    // the plain one's undefined source.)
    LANES_AVX512 static lanes_avx512 reversed(lanes_avx512 x)
    {
        alignas(64) static constexpr unsigned char backwards[64] = {
            63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42,
            41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20,
            19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0};
        return {
            _mm512_mask_permutexvar_epi8(x.v, ~__mmask64{0}, _mm512_load_si512(backwards), x.v)};
    }
    // x plus one in each lane j whose bit 63 - j is set in bits, where r is x reversed: added
    // to r under the mask, then put back in order.
    LANES_AVX512 static lanes_avx512 plus_carries(lanes_avx512 /*x*/, lanes_avx512 r,
                                                  std::uint64_t bits)
    {
        return reversed({_mm512_mask_add_epi8(r.v, bits, r.v, _mm512_set1_epi8(1))});
    }
};
