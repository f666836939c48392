// Adding digits a vector register at a step on x86: 16, 32 or 64 lanes, as the processor has.
#include "digit_steps.hpp"

#include "eight_digits.hpp"

#include <cstdint>
#include <immintrin.h>

// Each step adds a step's worth of digit pairs as bytes (0 to 18) and finds the carry into
// every lane at once: with the lanes put units first, G the mask of those that make a carry
// (> 9) and M that of those that make one or pass one on (>= 9), the carries into the lanes
// are (M + G + c) ^ M ^ G, as the integer addition carries through a bit set in M alone and
// out of one set in both; its overflow is the carry out of the step. Each digit is then the
// pair plus its carry, less 10 where that reaches 10. The functions carry their processor's
// features as target attributes, so the build runs on any x86 and is handed them only where
// the processor has them (digit_kernels.cpp).

namespace
{

// SSE2 has no byte shuffle: the lanes are reversed as bytes in words, words in halves,
// halves.
__attribute__((target("sse2"))) __m128i reversed_sse2(__m128i x)
{
    x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
}

// A byte of 0xff for each lane whose carry bit is set: lane j takes bit 15 - j of carries,
// the units-first bit of its place.
__attribute__((target("sse2"))) __m128i spread_sse2(std::uint32_t carries)
{
    const __m128i select =
        _mm_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    // The high byte in lanes 0 to 7, the low byte in lanes 8 to 15.
    const std::uint32_t swapped = ((carries >> 8) & 0xff) | ((carries & 0xff) << 8);
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(swapped));
    v = _mm_unpacklo_epi8(v, v);
    v = _mm_unpacklo_epi16(v, v);
    v = _mm_unpacklo_epi32(v, v);
    return _mm_cmpeq_epi8(_mm_and_si128(v, select), select);
}

template <bool with_b>
__attribute__((target("sse2"))) std::size_t add_sse2(const char *a, const char *b,
                                                     std::size_t count, int &carry, char *out)
{
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i eight = _mm_set1_epi8(8);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i ten = _mm_set1_epi8(10);
    auto c = static_cast<std::uint32_t>(carry);
    std::size_t left = count;
    while (left >= 16) {
        const std::size_t at = left - 16;
        const __m128i xa =
            _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + at)), zero);
        const __m128i xb =
            with_b ? _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + at)), zero)
                   : _mm_setzero_si128();
        const __m128i top = _mm_max_epu8(xa, xb);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(top, nine), top)) != 0xffff) {
            break;
        }
        const __m128i s = _mm_add_epi8(xa, xb);
        const __m128i r = reversed_sse2(s);
        const auto g = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(r, nine)));
        const auto m = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(r, eight)));
        const std::uint32_t t = m + g + c;
        c = t >> 16;
        const __m128i d = _mm_sub_epi8(s, spread_sse2(t ^ m ^ g));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at),
                         _mm_add_epi8(_mm_min_epu8(d, _mm_sub_epi8(d, ten)), zero));
        left = at;
    }
    carry = static_cast<int>(c);
    return count - left;
}

__attribute__((target("avx2"))) __m256i reversed_avx2(__m256i x)
{
    const __m256i within_halves =
        _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                         10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(x, within_halves), _MM_SHUFFLE(1, 0, 3, 2));
}

// Lane j takes bit 31 - j of carries: byte 3 - j / 8 of it, bit 7 - j % 8.
__attribute__((target("avx2"))) __m256i spread_avx2(std::uint32_t carries)
{
    const __m256i byte_of_lane = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 1,
                                                  1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i select =
        _mm256_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32,
                         16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    const __m256i v =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(carries)), byte_of_lane);
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, select), select);
}

template <bool with_b>
__attribute__((target("avx2"))) std::size_t add_avx2(const char *a, const char *b,
                                                     std::size_t count, int &carry, char *out)
{
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i eight = _mm256_set1_epi8(8);
    const __m256i nine = _mm256_set1_epi8(9);
    const __m256i ten = _mm256_set1_epi8(10);
    auto c = static_cast<std::uint64_t>(carry);
    std::size_t left = count;
    while (left >= 32) {
        const std::size_t at = left - 32;
        const __m256i xa =
            _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(a + at)), zero);
        const __m256i xb =
            with_b ? _mm256_sub_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(b + at)),
                                     zero)
                   : _mm256_setzero_si256();
        const __m256i top = _mm256_max_epu8(xa, xb);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(top, nine), top)) != -1) {
            break;
        }
        const __m256i s = _mm256_add_epi8(xa, xb);
        const __m256i r = reversed_avx2(s);
        const auto g = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(r, nine)));
        const auto m =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(r, eight)));
        const std::uint64_t t = std::uint64_t{m} + g + c;
        c = t >> 32;
        const __m256i d = _mm256_sub_epi8(s, spread_avx2(static_cast<std::uint32_t>(t) ^ m ^ g));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + at),
                            _mm256_add_epi8(_mm256_min_epu8(d, _mm256_sub_epi8(d, ten)), zero));
        left = at;
    }
    carry = static_cast<int>(c);
    return count - left;
}

#if defined(__x86_64__)
// The lanes in the other order. (The merging form, with every lane taken: g++ 12 warns of the
// plain one's undefined source.)
__attribute__((target("avx512bw,avx512vbmi"))) __m512i reversed_avx512(__m512i x, __m512i backwards)
{
    return _mm512_mask_permutexvar_epi8(x, ~__mmask64{0}, backwards, x);
}

// With AVX-512 the comparisons give masks directly, so the digits are made in the reversed
// order and put back with a second permute.
template <bool with_b>
__attribute__((target("avx512bw,avx512vbmi"))) std::size_t
add_avx512(const char *a, const char *b, std::size_t count, int &carry, char *out)
{
    const __m512i zero = _mm512_set1_epi8('0');
    const __m512i eight = _mm512_set1_epi8(8);
    const __m512i nine = _mm512_set1_epi8(9);
    const __m512i ten = _mm512_set1_epi8(10);
    const __m512i one = _mm512_set1_epi8(1);
    alignas(64) static constexpr unsigned char lanes_backwards[64] = {
        63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42,
        41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20,
        19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9,  8,  7,  6,  5,  4,  3,  2,  1,  0};
    const __m512i backwards = _mm512_load_si512(lanes_backwards);
    auto c = static_cast<std::uint64_t>(carry);
    std::size_t left = count;
    while (left >= 64) {
        const std::size_t at = left - 64;
        const __m512i xa = _mm512_sub_epi8(_mm512_loadu_si512(a + at), zero);
        const __m512i xb =
            with_b ? _mm512_sub_epi8(_mm512_loadu_si512(b + at), zero) : _mm512_setzero_si512();
        if (_mm512_cmpgt_epu8_mask(_mm512_max_epu8(xa, xb), nine) != 0) {
            break;
        }
        const __m512i r = reversed_avx512(_mm512_add_epi8(xa, xb), backwards);
        const std::uint64_t g = _mm512_cmpgt_epu8_mask(r, nine);
        const std::uint64_t m = _mm512_cmpgt_epu8_mask(r, eight);
        std::uint64_t t = 0;
        const bool over = __builtin_add_overflow(m, g, &t);
        const bool over_again = __builtin_add_overflow(t, c, &t);
        c = over || over_again ? 1 : 0;
        const __m512i d = _mm512_mask_add_epi8(r, t ^ m ^ g, r, one);
        const __m512i digits = _mm512_add_epi8(_mm512_min_epu8(d, _mm512_sub_epi8(d, ten)), zero);
        _mm512_storeu_si512(out + at, reversed_avx512(digits, backwards));
        left = at;
    }
    carry = static_cast<int>(c);
    return count - left;
}
#endif

using steps = std::size_t (*)(const char *, const char *, std::size_t, int &, char *);

// The steps of one width, with b or with as many '0', then words below its last whole
// register.
template <steps with_b, steps without_b>
std::size_t then_words(const char *a, const char *b, std::size_t count, int &carry, char *out)
{
    if (b == nullptr) {
        const std::size_t done = without_b(a, nullptr, count, carry, out);
        return done + add_eight_digit_steps<false>(a, nullptr, count - done, carry, out);
    }
    const std::size_t done = with_b(a, b, count, carry, out);
    return done + add_eight_digit_steps<true>(a, b, count - done, carry, out);
}

} // namespace

std::size_t add_digit_steps_sse2(const char *a, const char *b, std::size_t count, int &carry,
                                 char *out)
{
    return then_words<add_sse2<true>, add_sse2<false>>(a, b, count, carry, out);
}

std::size_t add_digit_steps_avx2(const char *a, const char *b, std::size_t count, int &carry,
                                 char *out)
{
    return then_words<add_avx2<true>, add_avx2<false>>(a, b, count, carry, out);
}

#if defined(__x86_64__)
std::size_t add_digit_steps_avx512(const char *a, const char *b, std::size_t count, int &carry,
                                   char *out)
{
    return then_words<add_avx512<true>, add_avx512<false>>(a, b, count, carry, out);
}
#endif
