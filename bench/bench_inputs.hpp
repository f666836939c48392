// What the benchmarks of the adders work on: random operands, and the null device to write to.
#pragma once

#include "digits/vector_width.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <random>
#include <string>

// count random decimal digits, the same for the same seed.
inline std::string random_digits(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text(count, '0');
    for (char &c : text) {
        c = static_cast<char>('0' + digit(random));
    }
    return text;
}

inline std::FILE *open_null_output()
{
#ifdef _WIN32
    return std::fopen("NUL", "wb");
#else
    return std::fopen("/dev/null", "wb");
#endif
}

// The vector width that a benchmark's second argument names, or false, the benchmark skipped,
// where the processor has not got it.
inline bool width_of(benchmark::State &state, vector_width &w)
{
    w = all_widths[static_cast<std::size_t>(state.range(1))];
    if (!width_supported(w)) {
        state.SkipWithError("this processor has not got that width");
        return false;
    }
    state.SetLabel(width_name(w));
    return true;
}

// Each length by each vector width.
inline void lengths_by_widths(benchmark::internal::Benchmark *b)
{
    b->ArgsProduct({{1000, 100'000, 10'000'000}, {0, 1, 2, 3}});
}
