// Which vector widths this processor has, asked once per run, and only when needed.
#include "vector_width.hpp"
#include "processor_answers.hpp"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace
{

#if defined(__x86_64__) || defined(__i386__)
// The processor's answers, got with cpuid itself rather than __builtin_cpu_supports, whose
// start-up code asks at every start: cpuid can trap to a hypervisor, and a short run would
// pay for the answers it never uses (docs/internals.md).
class this_processor final : public processor
{
  public:
    cpuid_words cpuid(unsigned leaf, unsigned subleaf) override
    {
        cpuid_words w;
        __cpuid_count(leaf, subleaf, w.eax, w.ebx, w.ecx, w.edx);
        return w;
    }

    std::uint64_t xgetbv(unsigned index) override
    {
        unsigned low = 0;
        unsigned high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(index));
        return (std::uint64_t{high} << 32) | low;
    }
};

#if defined(__x86_64__)
constexpr bool registers_of_64_bits = true;
#else
constexpr bool registers_of_64_bits = false;
#endif

width_set ask_this_processor()
{
    this_processor p;
    return widths_allowed(ask(p), registers_of_64_bits);
}
#else
width_set ask_this_processor()
{
    return width_bit(vector_width::portable);
}
#endif

} // namespace

bool width_supported(vector_width w)
{
    static const width_set here = ask_this_processor();
    return (here & width_bit(w)) != 0;
}

vector_width best_width()
{
    static const vector_width best = [] {
        vector_width widest = vector_width::portable;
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
    return count >= wide_from ? best_width() : vector_width::portable;
}

const char *width_name(vector_width w)
{
    switch (w) {
    case vector_width::portable:
        return "portable";
    case vector_width::sse2:
        return "sse2";
    case vector_width::avx2:
        return "avx2";
    case vector_width::avx512:
        return "avx512";
    }
    return "?";
}
