// Which vector widths this processor has, asked once per run.
#include "vector_width.hpp"

// Answers which kernel widths this processor can run. width_supported asks about one width,
// best_width tries all_widths through it and keeps the answer for the rest of the run, and
// width_name gives a width as text. Outside x86 just words is supported, so best_width gives words
// there.
bool width_supported(vector_width w)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // may be asked before the constructors have run
    switch (w) {
    case vector_width::words:
        return true;
    case vector_width::sse2:
        return __builtin_cpu_supports("sse2");
    case vector_width::avx2:
        return __builtin_cpu_supports("avx2");
    case vector_width::avx512:
#if defined(__x86_64__)
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
#else
        return false; // its 64-bit masks want 64-bit registers
#endif
    }
    return false;
#else
    return w == vector_width::words;
#endif
}

vector_width best_width()
{
    static const vector_width best = [] {
        vector_width widest = vector_width::words;
        // A later supported width replaces an earlier one, so all_widths has to be listed from
        // narrowest to widest.
        for (const vector_width w : all_widths) {
            if (width_supported(w)) {
                widest = w;
            }
        }
        return widest;
    }();
    return best;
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
