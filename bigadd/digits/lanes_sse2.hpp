// The SSE2 width's lanes: sixteen bytes in an SSE2 register, and what the kernels do with them.
#pragma once

#include <cstdint>
#include <immintrin.h>

// Each operation carries SSE2 as its target and is always inlined into the kernels built for
// it (digit_kernels.cpp), so the build runs on any x86 and no call is left in their loops.
#define LANES_SSE2 __attribute__((target("sse2"), always_inline)) inline

struct lanes_sse2 {
    static constexpr unsigned count = 16;
    static constexpr bool adds_in_words = false;
    __m128i v;

    LANES_SSE2 static lanes_sse2 load(const char *p)
    {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))};
    }
    LANES_SSE2 static void store(char *p, lanes_sse2 x)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x.v);
    }
    LANES_SSE2 static lanes_sse2 splat(char c) { return {_mm_set1_epi8(c)}; }
    LANES_SSE2 static lanes_sse2 add(lanes_sse2 x, lanes_sse2 y)
    {
        return {_mm_add_epi8(x.v, y.v)};
    }
    LANES_SSE2 static lanes_sse2 sub(lanes_sse2 x, lanes_sse2 y)
    {
        return {_mm_sub_epi8(x.v, y.v)};
    }
    // Unsigned, as the operations below that compare.
    LANES_SSE2 static lanes_sse2 min(lanes_sse2 x, lanes_sse2 y)
    {
        return {_mm_min_epu8(x.v, y.v)};
    }
    LANES_SSE2 static lanes_sse2 max(lanes_sse2 x, lanes_sse2 y)
    {
        return {_mm_max_epu8(x.v, y.v)};
    }
    LANES_SSE2 static bool none_above(lanes_sse2 x, lanes_sse2 n)
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(x.v, n.v), x.v)) == 0xffff;
    }
    // Bit j set where lane j is above n; both below 128.
    LANES_SSE2 static std::uint64_t above(lanes_sse2 x, lanes_sse2 n)
    {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(x.v, n.v)));
    }
    // The lanes in the other order. SSE2 has no byte shuffle: bytes in words, words in halves,
    // halves.
    LANES_SSE2 static lanes_sse2 reversed(lanes_sse2 x)
    {
        __m128i r = _mm_or_si128(_mm_slli_epi16(x.v, 8), _mm_srli_epi16(x.v, 8));
        r = _mm_shufflelo_epi16(r, _MM_SHUFFLE(0, 1, 2, 3));
        r = _mm_shufflehi_epi16(r, _MM_SHUFFLE(0, 1, 2, 3));
        return {_mm_shuffle_epi32(r, _MM_SHUFFLE(1, 0, 3, 2))};
    }
    // x plus one in each lane j whose bit 15 - j is set in bits (r is x reversed, unused here).
    LANES_SSE2 static lanes_sse2 plus_carries(lanes_sse2 x, lanes_sse2 /*r*/, std::uint64_t bits)
    {
        // A byte of 0xff for each set bit: the high byte in lanes 0 to 7, the low in 8 to 15.
        const __m128i select =
            _mm_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
        const auto swapped =
            static_cast<std::uint32_t>(((bits >> 8) & 0xff) | ((bits & 0xff) << 8));
        __m128i s = _mm_cvtsi32_si128(static_cast<int>(swapped));
        s = _mm_unpacklo_epi8(s, s);
        s = _mm_unpacklo_epi16(s, s);
        s = _mm_unpacklo_epi32(s, s);
        return {_mm_sub_epi8(x.v, _mm_cmpeq_epi8(_mm_and_si128(s, select), select))};
    }
};
