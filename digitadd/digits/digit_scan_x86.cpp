// Scanning runs of digits on x86 in registers of 32 bytes, where the processor has them.
#include "digit_scan.hpp"

#include "eight_digits.hpp"

#include <immintrin.h>

// A byte is a digit where it less '0', taken unsigned, is at most 9. The function carries its
// processor's features as a target attribute, so the build runs on any x86 and is handed it
// only where the processor has them (digit_kernels.cpp).
__attribute__((target("avx2"))) std::size_t digit_blocks_avx2(const char *bytes, std::size_t count)
{
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i nine = _mm256_set1_epi8(9);
    std::size_t done = 0;
    while (count - done >= digit_scan_block) {
        const __m256i x = _mm256_sub_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + done)), zero);
        const __m256i y = _mm256_sub_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + done + 32)), zero);
        const __m256i top = _mm256_max_epu8(x, y);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(top, nine), top)) != -1) {
            break;
        }
        done += digit_scan_block;
    }
    return done;
}
