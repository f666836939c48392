// What to ask an x86 processor about its vector registers, and the widths its answers allow.
#include "processor_answers.hpp"

namespace
{

// The bits, as Intel's manual documents them (volume 2, CPUID; volume 1, XCR0).
constexpr unsigned leaf1_edx_sse2 = 1U << 26;
constexpr unsigned leaf1_ecx_osxsave = 1U << 27; // the system has set CR4.OSXSAVE
constexpr unsigned leaf1_ecx_avx = 1U << 28;
constexpr unsigned leaf7_ebx_avx2 = 1U << 5;
constexpr unsigned leaf7_ebx_avx512f = 1U << 16;
constexpr unsigned leaf7_ebx_avx512bw = 1U << 30;
constexpr unsigned leaf7_ecx_avx512vbmi = 1U << 1;
// XCR0: SSE (bit 1) and AVX (bit 2) state; AVX-512's masks (5) and the upper halves of
// zmm0-15 (6) and zmm16-31 (7).
constexpr std::uint64_t xcr0_ymm = 0x6;
constexpr std::uint64_t xcr0_zmm = 0xe6;

bool has(unsigned word, unsigned bits)
{
    return (word & bits) == bits;
}

// Whether leaf 7 and XCR0 are asked for: xgetbv faults unless the system lets it read XCR0,
// and a leaf past the highest gives another's answers. Without AVX neither matters.
bool leaf7_and_xcr0_asked(unsigned max_leaf, unsigned leaf1_ecx)
{
    return max_leaf >= 7 && has(leaf1_ecx, leaf1_ecx_osxsave | leaf1_ecx_avx);
}

} // namespace

processor_answers ask(processor &p)
{
    processor_answers answers;
    answers.max_leaf = p.cpuid(0, 0).eax;
    if (answers.max_leaf < 1) {
        return answers;
    }
    const cpuid_words leaf1 = p.cpuid(1, 0);
    answers.leaf1_ecx = leaf1.ecx;
    answers.leaf1_edx = leaf1.edx;
    if (!leaf7_and_xcr0_asked(answers.max_leaf, leaf1.ecx)) {
        return answers;
    }
    const cpuid_words leaf7 = p.cpuid(7, 0);
    answers.leaf7_ebx = leaf7.ebx;
    answers.leaf7_ecx = leaf7.ecx;
    answers.xcr0 = p.xgetbv(0);
    return answers;
}

width_set widths_allowed(const processor_answers &answers, bool registers_of_64_bits)
{
    width_set widths = width_bit(vector_width::portable);
    if (answers.max_leaf < 1) {
        return widths;
    }
    if (has(answers.leaf1_edx, leaf1_edx_sse2)) {
        widths |= width_bit(vector_width::sse2);
    }
    // Where XCR0 cannot be read, the system saves no vector state beyond SSE's.
    if (!leaf7_and_xcr0_asked(answers.max_leaf, answers.leaf1_ecx)) {
        return widths;
    }
    const bool avx2 =
        (answers.xcr0 & xcr0_ymm) == xcr0_ymm && has(answers.leaf7_ebx, leaf7_ebx_avx2);
    if (avx2) {
        widths |= width_bit(vector_width::avx2);
    }
    const bool avx512 = avx2 && registers_of_64_bits && (answers.xcr0 & xcr0_zmm) == xcr0_zmm &&
                        has(answers.leaf7_ebx, leaf7_ebx_avx512f | leaf7_ebx_avx512bw) &&
                        has(answers.leaf7_ecx, leaf7_ecx_avx512vbmi);
    if (avx512) {
        widths |= width_bit(vector_width::avx512);
    }
    return widths;
}
