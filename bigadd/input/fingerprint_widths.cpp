// The block fingerprint at each vector width this build has, and the widest the processor has.
#include "fingerprint_widths.hpp"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include "fingerprint_lanes_avx2.hpp"
#include "fingerprint_lanes_sse2.hpp"
#include <cpuid.h>
#endif
#if defined(__x86_64__)
#include "fingerprint_lanes_avx512.hpp"
#endif

// Each width's fingerprint, built with that width's lanes and target: the build runs on any x86
// and takes a width only where the processor has it.
#if defined(__x86_64__) || defined(__i386__)
namespace fingerprint_sse2
{
using lanes = fingerprint_lanes_sse2;
#define KERNEL __attribute__((target("sse2")))
#include "fingerprint_kernel_generic.hpp"
#undef KERNEL
} // namespace fingerprint_sse2

namespace fingerprint_avx2
{
using lanes = fingerprint_lanes_avx2;
#define KERNEL __attribute__((target("avx2")))
#include "fingerprint_kernel_generic.hpp"
#undef KERNEL
} // namespace fingerprint_avx2
#endif

#if defined(__x86_64__)
namespace fingerprint_avx512
{
using lanes = fingerprint_lanes_avx512;
#define KERNEL __attribute__((target("avx512f")))
#include "fingerprint_kernel_generic.hpp"
#undef KERNEL
} // namespace fingerprint_avx512
#endif

namespace
{

// The widest width the processor has and the system saves the registers of, asked with
// cpuid itself, as the digits' widths are and for their reason: __builtin_cpu_supports asks
// at every start, and cpuid can trap to a hypervisor. Asked only once a fingerprint is wanted.
fingerprint_width widest_here()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (d & bit_SSE2) == 0) {
        return fingerprint_width::portable;
    }
    // AVX state saved by the system (XSAVE enabled, XCR0's SSE and AVX bits), or no wider.
    if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
        return fingerprint_width::sse2;
    }
    unsigned low = 0;
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6U) != 0x6U || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) {
        return fingerprint_width::sse2;
    }
#if defined(__x86_64__)
    // And the AVX-512 state: the mask registers and both halves of the 32 registers.
    if ((b & bit_AVX512F) != 0 && (low & 0xE6U) == 0xE6U) {
        return fingerprint_width::avx512;
    }
#endif
    return (b & bit_AVX2) != 0 ? fingerprint_width::avx2 : fingerprint_width::sse2;
#else
    return fingerprint_width::portable;
#endif
}

fingerprint_width widest()
{
    static const fingerprint_width w = widest_here();
    return w;
}

block_fingerprint fingerprint_by_rule_copying(const fingerprint_key &key, const char *bytes,
                                              char *copy, std::size_t length)
{
    if (copy == nullptr) {
        return fingerprint_by_rule(key, bytes, length);
    }
    std::memcpy(copy, bytes, length);
    return fingerprint_by_rule(key, copy, length);
}

} // namespace

bool fingerprint_width_supported(fingerprint_width w)
{
    return static_cast<int>(w) <= static_cast<int>(widest());
}

block_fingerprint fingerprint_at(fingerprint_width w, const fingerprint_key &key, const char *bytes,
                                 char *copy, std::size_t length)
{
    switch (w) {
#if defined(__x86_64__) || defined(__i386__)
    case fingerprint_width::sse2:
        return fingerprint_sse2::fingerprint_at(key, bytes, copy, length);
    case fingerprint_width::avx2:
        return fingerprint_avx2::fingerprint_at(key, bytes, copy, length);
#endif
#if defined(__x86_64__)
    case fingerprint_width::avx512:
        return fingerprint_avx512::fingerprint_at(key, bytes, copy, length);
#endif
    default:
        return fingerprint_by_rule_copying(key, bytes, copy, length);
    }
}

block_fingerprint fingerprint_of(const fingerprint_key &key, const char *bytes, std::size_t length)
{
    return fingerprint_at(widest(), key, bytes, nullptr, length);
}

block_fingerprint copy_and_fingerprint(const fingerprint_key &key, const char *bytes, char *copy,
                                       std::size_t length)
{
    return fingerprint_at(widest(), key, bytes, copy, length);
}

const char *fingerprint_width_name(fingerprint_width w)
{
    switch (w) {
    case fingerprint_width::sse2:
        return "sse2";
    case fingerprint_width::avx2:
        return "avx2";
    case fingerprint_width::avx512:
        return "avx512";
    default:
        return "portable";
    }
}
