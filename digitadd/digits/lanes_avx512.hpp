// The AVX-512 width's lanes: 64 bytes in an AVX-512 register, and what it does its own way.
#pragma once

#include <cstdint>
#include <cstring>
#include <immintrin.h>

// Each operation carries AVX-512 BW and VBMI as its target and is always inlined into the
// kernels built for it (digit_kernels.cpp), so the build runs on any x86-64 and no call is
// left in their loops. Comparisons give masks: no movemask, and the carries are added under
// one.
#define LANES_AVX512 __attribute__((target("avx512bw,avx512vbmi"), always_inline)) inline

namespace avx512_alike
{
#define LANES_TARGET LANES_AVX512
#include "vector_lanes.hpp"
#undef LANES_TARGET
} // namespace avx512_alike

struct lanes_avx512 : avx512_alike::vector_lanes<64> {
    // Whether no lane of a is above n.
    LANES_AVX512 static bool none_above(vector a, char n)
    {
        return _mm512_cmpgt_epu8_mask(reinterpret_cast<__m512i>(a), _mm512_set1_epi8(n)) == 0;
    }
    // Bit j set where the lane j from the right-hand end of a is above n.
    LANES_AVX512 static std::uint64_t above(vector a, char n)
    {
        return _mm512_cmpgt_epu8_mask(reinterpret_cast<__m512i>(reversed(a)), _mm512_set1_epi8(n));
    }
    // The lanes in the other order. (The merging form, with every lane taken: g++ 12 warns of
    // the plain one's undefined source.)
    LANES_AVX512 static vector reversed(vector a)
    {
        alignas(64) static constexpr unsigned char backwards[64] = {
            63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42,
            41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20,
            19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0};
        const auto x = reinterpret_cast<__m512i>(a);
        return reinterpret_cast<vector>(
            _mm512_mask_permutexvar_epi8(x, ~__mmask64{0}, _mm512_load_si512(backwards), x));
    }
    // a plus one in each lane whose bit is set in bits, counted from the right-hand end as in
    // above: lane j takes bit 63 - j. Added under the mask to the lanes in the other order, as
    // above has them, and put back.
    LANES_AVX512 static vector plus_carries(vector a, std::uint64_t bits)
    {
        const auto r = reinterpret_cast<__m512i>(reversed(a));
        return reversed(
            reinterpret_cast<vector>(_mm512_mask_add_epi8(r, bits, r, _mm512_set1_epi8(1))));
    }
};
