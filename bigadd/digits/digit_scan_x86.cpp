// Scanning runs of digits on x86 in registers of 16 and 32 bytes, where the processor has them.
#include "digit_scan.hpp"

#include "check_lanes_x86.hpp"
#include "eight_digits.hpp"

#include <immintrin.h>

// A byte is a digit where it less '0', taken unsigned, is at most 9. Each block passed is
// folded into the check value's lanes (check_lanes_x86.hpp) from the registers it was tested
// in. The functions carry their processor's features as target attributes, so the build runs
// on any x86 and is handed them only where the processor has them (digit_kernels.cpp).

__attribute__((target("sse2"))) std::size_t digit_blocks_sse2(const char *bytes, std::size_t count,
                                                              check_value &check)
{
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    __m128i sums = _mm_setzero_si128();
    __m128i earlier = _mm_setzero_si128();
    __m128i near = _mm_setzero_si128();
    __m128i weighted = _mm_setzero_si128();
    unsigned steps = 0;
    std::size_t done = 0;
    while (count - done >= digit_scan_block) {
        __m128i x[4];
        __m128i top = _mm_setzero_si128();
        for (int i = 0; i < 4; ++i) {
            x[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + done) + i);
            top = _mm_max_epu8(top, _mm_sub_epi8(x[i], zero));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(top, nine), top)) != 0xffff) {
            break;
        }
        __m128i s = _mm_setzero_si128();
        __m128i w = _mm_setzero_si128();
        for (int i = 0; i < 4; ++i) {
            s = _mm_add_epi64(s, _mm_sad_epu8(x[i], _mm_setzero_si128()));
            w = _mm_add_epi32(w, places_sse2(x[i], static_cast<short>(16 * i)));
        }
        fold_step_sse2(sums, earlier, near, s, w);
        if (++steps == steps_per_widening) {
            widen_sse2(weighted, near);
            steps = 0;
        }
        done += digit_scan_block;
    }
    widen_sse2(weighted, near);
    check.add(check_of_steps_from_the_left(total_sse2(sums), total_sse2(earlier),
                                           total_sse2(weighted), done / digit_scan_block,
                                           digit_scan_block),
              0);
    return done;
}

__attribute__((target("avx2"))) std::size_t digit_blocks_avx2(const char *bytes, std::size_t count,
                                                              check_value &check)
{
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i nine = _mm256_set1_epi8(9);
    __m256i sums = _mm256_setzero_si256();
    __m256i earlier = _mm256_setzero_si256();
    __m256i near = _mm256_setzero_si256();
    __m256i weighted = _mm256_setzero_si256();
    unsigned steps = 0;
    std::size_t done = 0;
    while (count - done >= digit_scan_block) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + done));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + done + 32));
        const __m256i top = _mm256_max_epu8(_mm256_sub_epi8(lo, zero), _mm256_sub_epi8(hi, zero));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(top, nine), top)) != -1) {
            break;
        }
        const __m256i s = _mm256_add_epi64(_mm256_sad_epu8(lo, _mm256_setzero_si256()),
                                           _mm256_sad_epu8(hi, _mm256_setzero_si256()));
        const __m256i w = _mm256_add_epi32(places_avx2(lo, 0), places_avx2(hi, 32));
        fold_step_avx2(sums, earlier, near, s, w);
        if (++steps == steps_per_widening) {
            widen_avx2(weighted, near);
            steps = 0;
        }
        done += digit_scan_block;
    }
    widen_avx2(weighted, near);
    check.add(check_of_steps_from_the_left(total_avx2(sums), total_avx2(earlier),
                                           total_avx2(weighted), done / digit_scan_block,
                                           digit_scan_block),
              0);
    return done;
}
