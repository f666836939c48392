// Tests of what is asked of real processors, as their cpuid and XCR0 answer, and of the widths
// chosen from their answers.
#include "processor_answers.hpp"
#include "vector_width.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

// Intel's documented bits (volume 2, CPUID), written out here so that the table says which
// features each processor has.
enum leaf1_ecx_bit : unsigned {
    sse3 = 1U << 0,
    pclmulqdq = 1U << 1,
    dtes64 = 1U << 2,
    monitor = 1U << 3,
    ds_cpl = 1U << 4,
    vmx = 1U << 5,
    smx = 1U << 6,
    eist = 1U << 7,
    tm2 = 1U << 8,
    ssse3 = 1U << 9,
    fma = 1U << 12,
    cx16 = 1U << 13,
    xtpr = 1U << 14,
    pdcm = 1U << 15,
    pcid = 1U << 17,
    sse4_1 = 1U << 19,
    sse4_2 = 1U << 20,
    x2apic = 1U << 21,
    movbe = 1U << 22,
    popcnt = 1U << 23,
    tsc_deadline = 1U << 24,
    aes = 1U << 25,
    xsave = 1U << 26,
    // Set when the system has turned on CR4.OSXSAVE, which is what lets xgetbv run. The bit xsave
    // says only that the processor could, so a row may not be asked for XCR0 on the strength of
    // xsave alone.
    osxsave = 1U << 27,
    avx = 1U << 28,
    f16c = 1U << 29,
    rdrand = 1U << 30
};

// Leaf 7's ebx, from subleaf 0. The enumerators of these unscoped enums share one namespace, so no
// name may be used twice among the registers' tables.
enum leaf7_ebx_bit : unsigned {
    fsgsbase = 1U << 0,
    tsc_adjust = 1U << 1,
    bmi1 = 1U << 3,
    hle = 1U << 4,
    avx2 = 1U << 5,
    smep = 1U << 7,
    bmi2 = 1U << 8,
    erms = 1U << 9,
    invpcid = 1U << 10,
    rtm = 1U << 11,
    rdt_m = 1U << 12,
    fpu_cs_ds = 1U << 13,
    mpx = 1U << 14,
    rdt_a = 1U << 15,
    avx512f = 1U << 16,
    avx512dq = 1U << 17,
    rdseed = 1U << 18,
    adx = 1U << 19,
    smap = 1U << 20,
    avx512ifma = 1U << 21,
    clflushopt = 1U << 23,
    clwb = 1U << 24,
    intel_pt = 1U << 25,
    avx512cd = 1U << 28,
    sha = 1U << 29,
    avx512bw = 1U << 30,
    // Bit 31 fits because the enum's underlying type is fixed as unsigned, which also keeps | and
    // ~ on these masks in unsigned arithmetic.
    avx512vl = 1U << 31
};

enum leaf7_ecx_bit : unsigned {
    avx512vbmi = 1U << 1,
    umip = 1U << 2,
    pku = 1U << 3,
    ospke = 1U << 4,
    avx512vbmi2 = 1U << 6,
    gfni = 1U << 8,
    vaes = 1U << 9,
    vpclmulqdq = 1U << 10,
    avx512vnni = 1U << 11,
    avx512bitalg = 1U << 12,
    avx512vpopcntdq = 1U << 14,
    rdpid = 1U << 22
};

// The same in every Intel processor here: x87, SSE, SSE2 (bit 26) and the rest of leaf 1's
// edx but for its reserved bits 10 and 20, the serial number's 18 and IA-64's 30.
constexpr unsigned intel_leaf1_edx = 0xbfebfbff;
// AMD's K8, one core: the same but for Intel's HTT (28), TM (29), PBE (31), DS (21), ACPI
// (22) and SS (27).
constexpr unsigned k8_leaf1_edx = 0x078bfbff;

// XCR0 (volume 1, 13.3): x87, SSE and AVX state; AVX-512's masks and upper registers; PKRU.
enum xcr0_bit : std::uint64_t {
    x87 = 1U << 0,
    sse = 1U << 1,
    // Named apart from leaf 1's avx: that bit says the processor has the instructions, this one
    // that the system saves their registers. A row can have the first without the second.
    avx_state = 1U << 2,
    opmask = 1U << 5,
    zmm_hi256 = 1U << 6,
    hi16_zmm = 1U << 7,
    pkru = 1U << 9
};

// OSXSAVE without AVX: xgetbv would not fault here, yet table_processor still fails a run that
// asks for XCR0.
constexpr unsigned penryn_ecx = sse3 | dtes64 | monitor | ds_cpl | vmx | smx | eist | tm2 | ssse3 |
                                cx16 | xtpr | pdcm | sse4_1 | xsave | osxsave;
// Neither xsave nor osxsave is here, so xgetbv must not be run for this row at all. Sandy Bridge's
// word is built on this one and adds both.
constexpr unsigned nehalem_ecx = sse3 | dtes64 | monitor | ds_cpl | vmx | eist | tm2 | ssse3 |
                                 cx16 | xtpr | pdcm | sse4_1 | sse4_2 | popcnt;
constexpr unsigned sandy_bridge_ecx =
    nehalem_ecx | pclmulqdq | pcid | x2apic | tsc_deadline | aes | xsave | osxsave | avx;
constexpr unsigned haswell_ecx = sandy_bridge_ecx | fma | movbe | f16c | rdrand;
constexpr unsigned haswell_ebx =
    fsgsbase | tsc_adjust | bmi1 | hle | avx2 | smep | bmi2 | erms | invpcid | rtm | fpu_cs_ds;
// Has AVX-512 F and BW, but vbmi is a bit of ecx, not of this word. The row's ecx holds only pku
// and ospke, and that is why its widths stop at AVX2.
constexpr unsigned skylake_x_ebx = haswell_ebx | rdt_m | mpx | rdt_a | avx512f | avx512dq | rdseed |
                                   adx | smap | clflushopt | clwb | intel_pt | avx512cd | avx512bw |
                                   avx512vl;
// The bits that Ice Lake lacks have to be masked out, since everything else is carried over from
// Skylake-X and, through it, from Haswell.
constexpr unsigned ice_lake_ebx =
    (skylake_x_ebx & ~(hle | rtm | rdt_m | rdt_a | mpx)) | avx512ifma | sha;
constexpr unsigned ice_lake_ecx = avx512vbmi | umip | avx512vbmi2 | gfni | vaes | vpclmulqdq |
                                  avx512vnni | avx512bitalg | avx512vpopcntdq | rdpid;

// Each set holds the one before it and one width more, so a row's expectation is told by its
// widest width alone.
constexpr width_set portable = width_bit(vector_width::portable);
constexpr width_set up_to_sse2 = portable | width_bit(vector_width::sse2);
constexpr width_set up_to_avx2 = up_to_sse2 | width_bit(vector_width::avx2);
constexpr width_set every_width = up_to_avx2 | width_bit(vector_width::avx512);

// The rows are initialized by position, so a member added or moved here shifts the meaning of the
// values in every row.
struct known_processor {
    const char *name;
    unsigned max_leaf;
    unsigned leaf1_ecx;
    unsigned leaf7_ebx;
    unsigned leaf7_ecx;
    std::uint64_t xcr0; // where leaf 1 has OSXSAVE
    width_set widths;   // in a 64-bit build; a 32-bit one has no AVX-512
    // Last, and with a default, so that a row can leave it out; the K8's is the one row that gives
    // its own.
    unsigned leaf1_edx = intel_leaf1_edx;
};

// Several rows differ from a neighbour in one thing, so that a wrong width points at the check
// that missed it. The Haswell limited to leaf 3 keeps its leaf 7 word, AVX2 included, though that
// leaf may not be asked. The Ice Lake without opmask has XCR0 0xc7 instead of 0xe7, and so loses
// AVX-512.
const known_processor known_processors[] = {
    {"AMD K8 (Athlon 64 3200+): basic leaves up to 1, SSE2 but no SSE3", 1, 0, 0, 0, 0, up_to_sse2,
     k8_leaf1_edx},
    {"Penryn (Core 2 Duo E8400): XSAVE and OSXSAVE, no AVX", 0xd, penryn_ecx, 0, 0, x87 | sse,
     up_to_sse2},
    {"Nehalem (Core i7-920): no AVX, no XSAVE", 0xb, nehalem_ecx, 0, 0, 0, up_to_sse2},
    {"Sandy Bridge (Core i7-2600): AVX without AVX2", 0xd, sandy_bridge_ecx, 0, 0,
     x87 | sse | avx_state, up_to_sse2},
    {"Haswell (Core i7-4770)", 0xd, haswell_ecx, haswell_ebx, 0, x87 | sse | avx_state, up_to_avx2},
    {"Haswell under a system that sets no CR4.OSXSAVE", 0xd, haswell_ecx & ~osxsave, haswell_ebx, 0,
     0, up_to_sse2},
    {"Haswell under a system that saves no AVX state", 0xd, haswell_ecx, haswell_ebx, 0, x87 | sse,
     up_to_sse2},
    {"Haswell with AVX turned off (qemu -cpu Haswell,-avx): OSXSAVE and AVX2 stay", 0xd,
     haswell_ecx & ~avx, haswell_ebx, 0, x87 | sse, up_to_sse2},
    {"Haswell with its basic leaves ending at 7 (qemu -cpu Haswell,level=7)", 7, haswell_ecx,
     haswell_ebx, 0, x87 | sse | avx_state, up_to_avx2},
    {"Haswell with its basic leaves limited to 3 (Limit CPUID Maxval)", 3, haswell_ecx, haswell_ebx,
     0, x87 | sse | avx_state, up_to_sse2},
    {"Skylake-X (Core i9-7900X): AVX-512 F and BW, no VBMI", 0x16, haswell_ecx, skylake_x_ebx,
     pku | ospke, x87 | sse | avx_state | opmask | zmm_hi256 | hi16_zmm | pkru, up_to_avx2},
    {"Ice Lake (Core i7-1065G7)", 0x1b, haswell_ecx, ice_lake_ebx, ice_lake_ecx,
     x87 | sse | avx_state | opmask | zmm_hi256 | hi16_zmm, every_width},
    {"Ice Lake in a virtual machine that hides AVX-512BW (qemu -cpu Icelake-Server,-avx512bw)",
     0x1b, haswell_ecx, ice_lake_ebx & ~avx512bw, ice_lake_ecx,
     x87 | sse | avx_state | opmask | zmm_hi256 | hi16_zmm, up_to_avx2},
    {"Ice Lake under a system that saves no AVX-512 state", 0x1b, haswell_ecx, ice_lake_ebx,
     ice_lake_ecx, x87 | sse | avx_state, up_to_avx2},
    {"Ice Lake under a system that saves AVX-512's upper registers but not its masks", 0x1b,
     haswell_ecx, ice_lake_ebx, ice_lake_ecx, x87 | sse | avx_state | zmm_hi256 | hi16_zmm,
     up_to_avx2},
};

// A processor of the table, which fails the test where the real one would fault or answer
// another leaf's words, or where leaf 7 or XCR0 is asked of one without AVX, whose answers no
// width can use. (Every row says GenuineIntel: the vendor is not asked.)
class table_processor final : public processor
{
  public:
    // Keeps a reference, not a copy: the row must outlive this object, as those of the constant
    // table do.
    explicit table_processor(const known_processor &known) : known_(known) {}

    cpuid_words cpuid(unsigned leaf, unsigned subleaf) override
    {
        // Tested before the switch, so that leaf 7 of a row ending at 3 is never answered from the
        // row's leaf7_ebx. ADD_FAILURE does not stop the test, so words must still be returned;
        // all ones claims every feature.
        if (leaf > known_.max_leaf) {
            ADD_FAILURE() << "leaf " << leaf << " asked, past the highest, " << known_.max_leaf
                          << ", where the answers are another leaf's";
            return {~0U, ~0U, ~0U, ~0U};
        }
        switch (leaf) {
        case 0:
            // The first word is the highest basic leaf, the limit that the test above holds later
            // calls to.
            return {known_.max_leaf, 0x756e6547, 0x6c65746e, 0x49656e69}; // GenuineIntel
        case 1:
            return {0, 0, known_.leaf1_ecx, known_.leaf1_edx};
        case 7:
            // Not fatal: the row's words are still given after the failure. It catches the Haswell
            // with AVX turned off, whose leaf 7 still shows AVX2.
            EXPECT_NE(known_.leaf1_ecx & avx, 0U) << "leaf 7 asked of a processor without AVX";
            EXPECT_EQ(subleaf, 0U) << "leaf 7's features are in its subleaf 0";
            return subleaf == 0 ? cpuid_words{0, known_.leaf7_ebx, known_.leaf7_ecx, 0}
                                : cpuid_words{};
        default:
            // Other leaves within the limit answer zeros and fail nothing, as asking them is
            // harmless on a real processor.
            return {};
        }
    }

    std::uint64_t xgetbv(unsigned index) override
    {
        // Comes first because a real processor would fault here whatever the index. The 0 returned
        // says that no state is saved.
        if ((known_.leaf1_ecx & osxsave) == 0) {
            ADD_FAILURE() << "xgetbv run without OSXSAVE, where it faults (#UD)";
            return 0;
        }
        // Reached with AVX missing by Penryn and by the Haswell with AVX turned off, which both
        // have OSXSAVE.
        EXPECT_NE(known_.leaf1_ecx & avx, 0U) << "XCR0 asked of a processor without AVX";
        if (index != 0) {
            ADD_FAILURE() << "xgetbv asked for XCR" << index
                          << ", which faults (#GP) without XGETBV with ECX=1 and is not XCR0";
            return 0;
        }
        return known_.xcr0;
    }

  private:
    const known_processor &known_;
};

// The set as text, so that a failed comparison shows widths by name instead of a number. The order
// is that of all_widths, so equal sets give equal text, and an empty set gives an empty string.
std::string names(width_set widths)
{
    std::string text;
    for (const vector_width w : all_widths) {
        if ((widths & width_bit(w)) != 0) {
            // The space goes in before the name, while empty text still marks the first width
            // found; none is left at the end.
            text += text.empty() ? "" : " ";
            text += width_name(w);
        }
    }
    return text;
}

TEST(processor_answers, real_processors_are_asked_safely_and_given_their_widths)
{
    for (const known_processor &known : known_processors) {
        // Stays in force to the end of the loop's body, so failures raised inside table_processor
        // during ask also name their row.
        SCOPED_TRACE(known.name);
        table_processor p(known);
        // Asked once for each row: both builds below are judged from the same answers, the flag
        // being true for 64-bit and false for 32-bit.
        const processor_answers answers = ask(p);
        EXPECT_EQ(names(widths_allowed(answers, true)), names(known.widths));
        // Taking out a width that is not in the set changes nothing, so only the row with
        // every_width expects less here than above.
        EXPECT_EQ(names(widths_allowed(answers, false)),
                  names(known.widths & ~width_bit(vector_width::avx512)))
            << "in a 32-bit build";
    }
}

} // namespace
