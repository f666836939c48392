// What an x86 processor answers about its vector registers, and the widths those answers allow.
#pragma once

#include "vector_width.hpp"

#include <cstdint>

// The four registers that one cpuid leaf answers in.
struct cpuid_words {
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
};

// The instructions that answer: cpuid and xgetbv, or a processor of a test's own.
class processor
{
  public:
    processor() = default;
    processor(const processor &) = delete;
    processor &operator=(const processor &) = delete;
    processor(processor &&) = delete;
    processor &operator=(processor &&) = delete;
    virtual ~processor() = default;

    virtual cpuid_words cpuid(unsigned leaf, unsigned subleaf) = 0;
    // The extended control register index (0 is XCR0); faults where the system has not set
    // CR4.OSXSAVE, and for any index but 0 where the processor has no XGETBV with ECX=1.
    virtual std::uint64_t xgetbv(unsigned index) = 0;
};

// The answers that the widths depend on; what was not asked stays zero.
struct processor_answers {
    unsigned max_leaf = 0; // cpuid leaf 0, eax: the highest basic leaf
    unsigned leaf1_ecx = 0;
    unsigned leaf1_edx = 0;
    unsigned leaf7_ebx = 0; // leaf 7, subleaf 0
    unsigned leaf7_ecx = 0;
    std::uint64_t xcr0 = 0; // the registers whose state the system saves
};

// Asks p for what the widths depend on: leaf 7 only where leaf 0 says that it exists, and
// XCR0 only where leaf 1 says that the system lets xgetbv read it (OSXSAVE), as
// xgetbv faults otherwise. Neither is asked for where leaf 1 says that there is no AVX.
processor_answers ask(processor &p);

// A set of widths: bit (1 << w) for each width w in it.
using width_set = unsigned;

constexpr width_set width_bit(vector_width w)
{
    return 1U << static_cast<unsigned>(w);
}

// The widths that the answers allow: the portable one always; SSE2 where the processor has it; AVX2
// and AVX-512 (F, BW and VBMI) where it has them and the system saves their registers.
// AVX-512 needs registers_of_64_bits too: its 64-byte masks are 64-bit ones.
width_set widths_allowed(const processor_answers &answers, bool registers_of_64_bits);
