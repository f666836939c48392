// The SSE2 width's lanes: sixteen bytes in an SSE2 register, and what it does its own way.
#pragma once

#include <cstdint>
#include <cstring>
#include <immintrin.h>

// Each operation carries SSE2 as its target and is always inlined into the kernels built for
// it (digit_kernels.cpp), so the build runs on any x86 and no call is left in their loops.
#define LANES_SSE2 __attribute__((target("sse2"), always_inline)) inline

namespace sse2_alike
{
#define LANES_TARGET LANES_SSE2
#include "vector_lanes.hpp"
#undef LANES_TARGET
} // namespace sse2_alike

struct lanes_sse2 : sse2_alike::lanes_compared_by_high_bits<16> {
    // Bit j set where the lane j from the right-hand end of a is above n.
    LANES_SSE2 static std::uint64_t above(vector a, char n)
    {
        return high_bits(high_where_above(reversed(a), n));
    }
    // The lanes in the other order. SSE2 has no byte shuffle: bytes in words, words in halves,
    // halves.
    LANES_SSE2 static vector reversed(vector a)
    {
        const auto x = reinterpret_cast<__m128i>(a);
        __m128i r = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
        r = _mm_shufflelo_epi16(r, _MM_SHUFFLE(0, 1, 2, 3));
        r = _mm_shufflehi_epi16(r, _MM_SHUFFLE(0, 1, 2, 3));
        return reinterpret_cast<vector>(_mm_shuffle_epi32(r, _MM_SHUFFLE(1, 0, 3, 2)));
    }
    // a plus one in each lane whose bit is set in bits, counted from the right-hand end as in
    // above: lane j takes bit 15 - j.
    LANES_SSE2 static vector plus_carries(vector a, std::uint64_t bits)
    {
        // A lane of 0xff, minus one, for each set bit: bits' high byte spread over lanes 0 to
        // 7, its low byte over 8 to 15, and in each lane its own bit picked.
        const __m128i select =
            _mm_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
        const auto swapped =
            static_cast<std::uint32_t>(((bits >> 8) & 0xff) | ((bits & 0xff) << 8));
        __m128i s = _mm_cvtsi32_si128(static_cast<int>(swapped));
        s = _mm_unpacklo_epi8(s, s);
        s = _mm_unpacklo_epi16(s, s);
        s = _mm_unpacklo_epi32(s, s);
        const __m128i carries = _mm_cmpeq_epi8(_mm_and_si128(s, select), select);
        return a - reinterpret_cast<vector>(carries);
    }
};
