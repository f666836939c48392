// The block print at each vector width this build has, and the widest the processor has.
#include "print_widths.hpp"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include "print_lanes_avx2.hpp"
#include "print_lanes_sse2.hpp"
#include <cpuid.h>
#endif
#if defined(__x86_64__)
#include "print_lanes_avx512.hpp"
#endif

// Each width's print, built with that width's lanes and target: the build runs on any x86
// and takes a width only where the processor has it.
#if defined(__x86_64__) || defined(__i386__)
namespace print_sse2
{
using lanes = print_lanes_sse2;
#define KERNEL __attribute__((target("sse2")))
#include "print_kernel_generic.hpp"
#undef KERNEL
} // namespace print_sse2

namespace print_avx2
{
using lanes = print_lanes_avx2;
#define KERNEL __attribute__((target("avx2")))
#include "print_kernel_generic.hpp"
#undef KERNEL
} // namespace print_avx2
#endif

#if defined(__x86_64__)
namespace print_avx512
{
using lanes = print_lanes_avx512;
#define KERNEL __attribute__((target("avx512f")))
#include "print_kernel_generic.hpp"
#undef KERNEL
} // namespace print_avx512
#endif

namespace
{

// The widest width the processor has and the system saves the registers of, asked with
// cpuid itself, as the digits' widths are and for their reason: __builtin_cpu_supports asks
// at every start, and cpuid can trap to a hypervisor. Asked only once a print is wanted.
print_width widest_here()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (d & bit_SSE2) == 0) {
        return print_width::portable;
    }
    // AVX state saved by the system (XSAVE enabled, XCR0's SSE and AVX bits), or no wider.
    if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
        return print_width::sse2;
    }
    unsigned low = 0;
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6U) != 0x6U || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) {
        return print_width::sse2;
    }
#if defined(__x86_64__)
    // And the AVX-512 state: the mask registers and both halves of the 32 registers.
    if ((b & bit_AVX512F) != 0 && (low & 0xE6U) == 0xE6U) {
        return print_width::avx512;
    }
#endif
    return (b & bit_AVX2) != 0 ? print_width::avx2 : print_width::sse2;
#else
    return print_width::portable;
#endif
}

print_width widest()
{
    static const print_width w = widest_here();
    return w;
}

block_print print_by_rule_copying(const print_key &key, const char *bytes, char *copy,
                                  std::size_t length)
{
    if (copy == nullptr) {
        return print_by_rule(key, bytes, length);
    }
    std::memcpy(copy, bytes, length);
    return print_by_rule(key, copy, length);
}

} // namespace

bool print_width_supported(print_width w)
{
    return static_cast<int>(w) <= static_cast<int>(widest());
}

block_print print_at(print_width w, const print_key &key, const char *bytes, char *copy,
                     std::size_t length)
{
    switch (w) {
#if defined(__x86_64__) || defined(__i386__)
    case print_width::sse2:
        return print_sse2::print_at(key, bytes, copy, length);
    case print_width::avx2:
        return print_avx2::print_at(key, bytes, copy, length);
#endif
#if defined(__x86_64__)
    case print_width::avx512:
        return print_avx512::print_at(key, bytes, copy, length);
#endif
    default:
        return print_by_rule_copying(key, bytes, copy, length);
    }
}

block_print print_of(const print_key &key, const char *bytes, std::size_t length)
{
    return print_at(widest(), key, bytes, nullptr, length);
}

block_print copy_and_print(const print_key &key, const char *bytes, char *copy, std::size_t length)
{
    return print_at(widest(), key, bytes, copy, length);
}

const char *print_width_name(print_width w)
{
    switch (w) {
    case print_width::sse2:
        return "sse2";
    case print_width::avx2:
        return "avx2";
    case print_width::avx512:
        return "avx512";
    default:
        return "portable";
    }
}
