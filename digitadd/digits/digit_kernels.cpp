// The sets of kernels this build has, one per width, and the one handed out for a width.
#include "digit_kernels.hpp"

#include "eight_digits.hpp"
#include "lanes_portable.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include "lanes_avx2.hpp"
#include "lanes_sse2.hpp"
#endif
#if defined(__x86_64__)
#include "lanes_avx512.hpp"
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

// Each width's kernels: the one source of them, built with that width's lanes and target.
// The x86 widths carry their processor's features as target attributes, so the build runs on
// any x86 and is handed them only where the processor has them (kernels_for).
namespace kernels_portable
{
using lanes = lanes_portable;
#define KERNEL
#include "digit_kernels_generic.hpp"
#undef KERNEL
} // namespace kernels_portable

#if defined(__x86_64__) || defined(__i386__)
namespace kernels_sse2
{
using lanes = lanes_sse2;
#define KERNEL __attribute__((target("sse2")))
#include "digit_kernels_generic.hpp"
#undef KERNEL
} // namespace kernels_sse2

namespace kernels_avx2
{
using lanes = lanes_avx2;
#define KERNEL __attribute__((target("avx2")))
#include "digit_kernels_generic.hpp"
#undef KERNEL
} // namespace kernels_avx2
#endif

#if defined(__x86_64__)
namespace kernels_avx512
{
using lanes = lanes_avx512;
#define KERNEL __attribute__((target("avx512bw,avx512vbmi")))
#include "digit_kernels_generic.hpp"
#undef KERNEL
} // namespace kernels_avx512
#endif

namespace
{

// One set per width from the portable one up, in all_widths' order, as far as this build has
// them: on x86 up to AVX-512 (up to AVX2 on 32-bit x86, whose AVX-512 width is never
// supported), the portable width alone elsewhere.
constexpr digit_kernels sets[] = {
    {vector_width::portable, kernels_portable::leading_digit_bytes,
     kernels_portable::add_digit_steps},
#if defined(__x86_64__) || defined(__i386__)
    {vector_width::sse2, kernels_sse2::leading_digit_bytes, kernels_sse2::add_digit_steps},
    {vector_width::avx2, kernels_avx2::leading_digit_bytes, kernels_avx2::add_digit_steps},
#endif
#if defined(__x86_64__)
    {vector_width::avx512, kernels_avx512::leading_digit_bytes, kernels_avx512::add_digit_steps},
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
