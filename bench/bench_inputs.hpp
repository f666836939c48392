// What the benchmarks of the adders work on: random operands, and the null device to write to.
#pragma once

#include "digits/vector_width.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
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

// The vector width that a benchmark's second argument names, shown as its label.
inline vector_width width_of(benchmark::State &state)
{
    const vector_width w = all_widths[static_cast<std::size_t>(state.range(1))];
    state.SetLabel(width_name(w));
    return w;
}

// A benchmark run at each vector width that the processor has.
struct by_width_benchmark {
    const char *name;
    void (*run)(benchmark::State &);
};

// Registers each of benchmarks at each length and each width that the processor has, the
// width's index the second argument, says in one line on standard error which widths are left
// out, and runs the benchmarks: a width that is not there is not run, rather than run and
// reported as an error.
inline int run_benchmarks(int argc, char **argv,
                          std::initializer_list<by_width_benchmark> benchmarks)
{
    for (const by_width_benchmark &b : benchmarks) {
        for (const std::int64_t n : {1000, 100'000, 10'000'000}) {
            for (std::size_t i = 0; i < std::size(all_widths); ++i) {
                if (width_supported(all_widths[i])) {
                    benchmark::RegisterBenchmark(b.name, b.run)
                        ->Args({n, static_cast<std::int64_t>(i)});
                }
            }
        }
    }
    std::string left_out;
    for (const vector_width w : all_widths) {
        if (!width_supported(w)) {
            left_out += (left_out.empty() ? "" : ", ") + std::string(width_name(w));
        }
    }
    if (!left_out.empty()) {
        std::fprintf(stderr, "left out: %s (this processor has not got it)\n", left_out.c_str());
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
