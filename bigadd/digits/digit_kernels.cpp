// The sets of kernels this build has, and the one handed out for a width.
#include "digit_kernels.hpp"

#include "eight_digits.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include "digit_scan.hpp"
#include "digit_steps.hpp"
#endif

#include <algorithm>
#include <iterator>

namespace
{

std::size_t add_words(const char *a, const char *b, std::size_t count, int &carry, char *out)
{
    return b != nullptr ? add_eight_digit_steps<true>(a, b, count, carry, out)
                        : add_eight_digit_steps<false>(a, nullptr, count, carry, out);
}

// One set per width from words up, in all_widths' order, as far as this build has them: on
// x86 up to AVX-512 (up to AVX2 on 32-bit x86, whose AVX-512 width is never supported), words
// alone elsewhere. SSE2 scans with words' compiler vector types, AVX-512 as AVX2 does: 64
// bytes at a step scanned no faster than 32 (bench/).
constexpr digit_kernels sets[] = {
    {vector_width::words, digit_blocks_by_sixteen, add_words},
#if defined(__x86_64__) || defined(__i386__)
    {vector_width::sse2, digit_blocks_by_sixteen, add_digit_steps_sse2},
    {vector_width::avx2, digit_blocks_avx2, add_digit_steps_avx2},
#endif
#if defined(__x86_64__)
    {vector_width::avx512, digit_blocks_avx2, add_digit_steps_avx512},
#endif
};

} // namespace

const digit_kernels &kernels_for(vector_width w)
{
    std::size_t i = std::min(static_cast<std::size_t>(w), std::size(sets) - 1);
    while (i > 0 && !width_supported(sets[i].width)) {
        --i;
    }
    return sets[i];
}

const digit_kernels &kernels_for_count(std::size_t count)
{
    if (count < wide_from) {
        return sets[0];
    }
    static const digit_kernels &widest = kernels_for(best_width());
    return widest;
}
