// Which vector widths this processor has, asked once per run, and only when needed.
#include "vector_width.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{

#if defined(__x86_64__) || defined(__i386__)
// The processor's answers, got with cpuid itself rather than __builtin_cpu_supports, whose
// start-up code asks at every start: cpuid can trap to a hypervisor, and a short run would
// pay for the answers it never uses (README, Benchmarks). A width needs the processor's
// instructions and the system's saving of its registers (XCR0's bits for them).
#if defined(__x86_64__)
constexpr bool registers_of_64_bits = true;
#else
constexpr bool registers_of_64_bits = false; // which AVX-512's 64-bit masks want
#endif

struct features {
    bool sse2 = false;
    bool avx2 = false;
    bool avx512 = false;
};

features ask_the_processor()
{
    features f;
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    __cpuid(0, eax, ebx, ecx, edx);
    const unsigned max_leaf = eax;
    if (max_leaf < 1) {
        return f;
    }
    __cpuid(1, eax, ebx, ecx, edx);
    f.sse2 = (edx & (1U << 26)) != 0;
    const bool os_saves = (ecx & (1U << 27)) != 0; // OSXSAVE: XCR0 can be read
    const bool avx = (ecx & (1U << 28)) != 0;
    if (max_leaf < 7 || !os_saves || !avx) {
        return f;
    }
    unsigned xcr0 = 0;
    unsigned xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    const bool ymm_saved = (xcr0 & 0x6U) == 0x6U;   // SSE and AVX state
    const bool zmm_saved = (xcr0 & 0xe6U) == 0xe6U; // and the AVX-512 mask and upper state
    f.avx2 = ymm_saved && (ebx & (1U << 5)) != 0;
    const bool avx512f = (ebx & (1U << 16)) != 0;
    const bool avx512bw = (ebx & (1U << 30)) != 0;
    const bool avx512vbmi = (ecx & (1U << 1)) != 0;
    f.avx512 = registers_of_64_bits && f.avx2 && zmm_saved && avx512f && avx512bw && avx512vbmi;
    return f;
}

const features &here()
{
    static const features f = ask_the_processor();
    return f;
}
#endif

} // namespace

bool width_supported(vector_width w)
{
    switch (w) {
    case vector_width::words:
        return true;
#if defined(__x86_64__) || defined(__i386__)
    case vector_width::sse2:
        return here().sse2;
    case vector_width::avx2:
        return here().avx2;
    case vector_width::avx512:
        return here().avx512;
#else
    case vector_width::sse2:
    case vector_width::avx2:
    case vector_width::avx512:
        return false;
#endif
    }
    return false;
}

vector_width best_width()
{
    static const vector_width best = [] {
        vector_width widest = vector_width::words;
        for (const vector_width w : all_widths) {
            if (width_supported(w)) {
                widest = w;
            }
        }
        return widest;
    }();
    return best;
}

vector_width width_for(std::size_t count)
{
    return count >= wide_from ? best_width() : vector_width::words;
}

const char *width_name(vector_width w)
{
    switch (w) {
    case vector_width::words:
        return "words";
    case vector_width::sse2:
        return "sse2";
    case vector_width::avx2:
        return "avx2";
    case vector_width::avx512:
        return "avx512";
    }
    return "?";
}
