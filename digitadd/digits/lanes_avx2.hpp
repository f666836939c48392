// The AVX2 width's lanes: 32 bytes in an AVX2 register, and what the kernels do with them.
#pragma once

#include <cstdint>
#include <immintrin.h>

// Each operation carries AVX2 as its target and is always inlined into the kernels built for
// it (digit_kernels.cpp), so the build runs on any x86 and no call is left in their loops.
#define LANES_AVX2 __attribute__((target("avx2"), always_inline)) inline

struct lanes_avx2 {
    static constexpr unsigned count = 32;
    static constexpr bool adds_in_words = false;
    __m256i v;

    LANES_AVX2 static lanes_avx2 load(const char *p)
    {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p))};
    }
    LANES_AVX2 static void store(char *p, lanes_avx2 x)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), x.v);
    }
    LANES_AVX2 static lanes_avx2 splat(char c) { return {_mm256_set1_epi8(c)}; }
    LANES_AVX2 static lanes_avx2 add(lanes_avx2 x, lanes_avx2 y)
    {
        return {_mm256_add_epi8(x.v, y.v)};
    }
    LANES_AVX2 static lanes_avx2 sub(lanes_avx2 x, lanes_avx2 y)
    {
        return {_mm256_sub_epi8(x.v, y.v)};
    }
    // Unsigned, as the operations below that compare.
    LANES_AVX2 static lanes_avx2 min(lanes_avx2 x, lanes_avx2 y)
    {
        return {_mm256_min_epu8(x.v, y.v)};
    }
    LANES_AVX2 static lanes_avx2 max(lanes_avx2 x, lanes_avx2 y)
    {
        return {_mm256_max_epu8(x.v, y.v)};
    }
    LANES_AVX2 static bool none_above(lanes_avx2 x, lanes_avx2 n)
    {
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(x.v, n.v), x.v)) == -1;
    }
    // Bit j set where lane j is above n; both below 128.
    LANES_AVX2 static std::uint64_t above(lanes_avx2 x, lanes_avx2 n)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(x.v, n.v)));
    }
    // The lanes in the other order: within each half, then the halves.
    LANES_AVX2 static lanes_avx2 reversed(lanes_avx2 x)
    {
        const __m256i within_halves =
            _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                             11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        return {_mm256_permute4x64_epi64(_mm256_shuffle_epi8(x.v, within_halves),
                                         _MM_SHUFFLE(1, 0, 3, 2))};
    }
    // x plus one in each lane j whose bit 31 - j is set in bits (r is x reversed, unused here).
    LANES_AVX2 static lanes_avx2 plus_carries(lanes_avx2 x, lanes_avx2 /*r*/, std::uint64_t bits)
    {
        // A byte of 0xff for each set bit: lane j takes byte 3 - j / 8 of bits, bit 7 - j % 8.
        const __m256i byte_of_lane =
            _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1,
                             0, 0, 0, 0, 0, 0, 0, 0);
        const __m256i select =
            _mm256_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1, -128, 64,
                             32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
        const __m256i s = _mm256_shuffle_epi8(
            _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(bits))), byte_of_lane);
        return {_mm256_sub_epi8(x.v, _mm256_cmpeq_epi8(_mm256_and_si256(s, select), select))};
    }
};
