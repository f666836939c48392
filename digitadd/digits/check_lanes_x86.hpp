// The check value folded in vector registers on x86, beside the loads the kernels make anyway.
#pragma once

#include "check_value.hpp"

#include <cstddef>
#include <cstdint>
#include <immintrin.h>

// A kernel that takes equal steps of a register's worth of bytes keeps four registers:
// sums, the bytes' sum in 64-bit lanes (psadbw adds eight bytes into a lane); earlier, the
// sums of the steps before each step, added up; near, each byte times its place within its
// step in 32-bit lanes (pmaddwd and pmaddubsw multiply and add); weighted, near's lanes
// widened to 64 bits every steps_per_widening steps (widen_*). Only additions run at a step;
// the places of the steps are put in once, at the end, from earlier (check_of_steps).

// A step adds less than 255 * (0 + 1 + ... + 63) < 2^19 to a 32-bit lane of near, so 2^12
// steps never carry out of one. Widened at every step instead, digitadd's token scan at 10^7
// took 355 us at AVX2, not 258, and its streamed sum 2048, not 1837 (docs/benchmarks.md).
constexpr unsigned steps_per_widening = 4096;

// What the lanes' totals give for count steps of step bytes: taken from the left, the first
// step at 0, or from the right, the last step at left.
inline check_value check_of_steps_from_the_left(std::uint64_t sums, std::uint64_t earlier,
                                                std::uint64_t weighted, std::size_t count,
                                                std::size_t step)
{
    // Step j lies at step * j, and earlier is the sum over j of its sum times (count - 1 - j).
    const std::uint64_t places = (std::uint64_t{count} - 1) * sums - earlier;
    return {sums, std::uint64_t{step} * places + weighted};
}

inline check_value check_of_steps_from_the_right(std::uint64_t sums, std::uint64_t earlier,
                                                 std::uint64_t weighted, std::size_t left,
                                                 std::size_t step)
{
    // Step j, the j-th taken, lies at left + step * (count - 1 - j).
    return {sums, std::uint64_t{left} * sums + std::uint64_t{step} * earlier + weighted};
}

// A step into the lanes: s holds the step's bytes' sums in 64-bit lanes, w their places'
// products in 32-bit lanes, none negative.
__attribute__((target("sse2"))) inline void fold_step_sse2(__m128i &sums, __m128i &earlier,
                                                           __m128i &near, __m128i s, __m128i w)
{
    earlier = _mm_add_epi64(earlier, sums);
    sums = _mm_add_epi64(sums, s);
    near = _mm_add_epi32(near, w);
}

// Adds near's 32-bit lanes into weighted's 64-bit ones and empties near.
__attribute__((target("sse2"))) inline void widen_sse2(__m128i &weighted, __m128i &near)
{
    const __m128i low = _mm_set1_epi64x(0xffffffff);
    weighted =
        _mm_add_epi64(weighted, _mm_add_epi64(_mm_and_si128(near, low), _mm_srli_epi64(near, 32)));
    near = _mm_setzero_si128();
}

__attribute__((target("sse2"))) inline std::uint64_t total_sse2(__m128i v)
{
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), v);
    return lanes[0] + lanes[1];
}

// The places' products of the 16 bytes of x, the first at first: bytes widened to 16 bits,
// as SSE2 multiplies no bytes.
__attribute__((target("sse2"))) inline __m128i places_sse2(__m128i x, short first)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low_places =
        _mm_add_epi16(_mm_set1_epi16(first), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
    const __m128i high_places = _mm_add_epi16(low_places, _mm_set1_epi16(8));
    return _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(x, zero), low_places),
                         _mm_madd_epi16(_mm_unpackhi_epi8(x, zero), high_places));
}

__attribute__((target("avx2"))) inline void fold_step_avx2(__m256i &sums, __m256i &earlier,
                                                           __m256i &near, __m256i s, __m256i w)
{
    earlier = _mm256_add_epi64(earlier, sums);
    sums = _mm256_add_epi64(sums, s);
    near = _mm256_add_epi32(near, w);
}

__attribute__((target("avx2"))) inline void widen_avx2(__m256i &weighted, __m256i &near)
{
    const __m256i low = _mm256_set1_epi64x(0xffffffff);
    weighted = _mm256_add_epi64(
        weighted, _mm256_add_epi64(_mm256_and_si256(near, low), _mm256_srli_epi64(near, 32)));
    near = _mm256_setzero_si256();
}

__attribute__((target("avx2"))) inline std::uint64_t total_avx2(__m256i v)
{
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), v);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The places' products of the 32 bytes of x, the first at first (0 or 32: a product and its
// neighbour's stay below 2^15).
__attribute__((target("avx2"))) inline __m256i places_avx2(__m256i x, char first)
{
    const __m256i places = _mm256_add_epi8(
        _mm256_set1_epi8(first),
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31));
    return _mm256_madd_epi16(_mm256_maddubs_epi16(x, places), _mm256_set1_epi16(1));
}
