// The AVX2 width's lanes: 32 bytes in an AVX2 register, and what it does its own way.
#pragma once

#include <cstdint>
#include <cstring>
#include <immintrin.h>

// Each operation carries AVX2 as its target and is always inlined into the kernels built for
// it (digit_kernels.cpp), so the build runs on any x86 and no call is left in their loops.
#define LANES_AVX2 __attribute__((target("avx2"), always_inline)) inline

namespace avx2_alike
{
#define LANES_TARGET LANES_AVX2
#include "vector_lanes.hpp"
#undef LANES_TARGET
} // namespace avx2_alike

struct lanes_avx2 : avx2_alike::lanes_compared_by_high_bits<32> {
    // The lanes in the other order: within each half, then the halves.
    LANES_AVX2 static vector reversed(vector a)
    {
        const __m256i within_halves =
            _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                             11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        const __m256i r = _mm256_shuffle_epi8(reinterpret_cast<__m256i>(a), within_halves);
        return reinterpret_cast<vector>(_mm256_permute4x64_epi64(r, _MM_SHUFFLE(1, 0, 3, 2)));
    }
    // Bit j set where the lane j from the right-hand end of a is above n.
    LANES_AVX2 static std::uint64_t above(vector a, char n)
    {
        return high_bits(high_where_above(reversed(a), n));
    }
    // a plus one in each lane whose bit is set in bits, counted from the right-hand end as in
    // above: lane j takes bit 31 - j.
    LANES_AVX2 static vector plus_carries(vector a, std::uint64_t bits)
    {
        // A lane of 0xff, minus one, for each set bit: lane j takes byte 3 - j / 8 of bits,
        // and its bit 7 - j % 8.
        const __m256i byte_of_lane =
            _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1,
                             0, 0, 0, 0, 0, 0, 0, 0);
        const __m256i select =
            _mm256_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1, -128, 64,
                             32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
        const __m256i s = _mm256_shuffle_epi8(
            _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(bits))), byte_of_lane);
        const __m256i carries = _mm256_cmpeq_epi8(_mm256_and_si256(s, select), select);
        return a - reinterpret_cast<vector>(carries);
    }
};
