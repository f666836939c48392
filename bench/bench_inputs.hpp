// What the benchmarks of the adders work on: random operands and tokens, the null device to
// write to, and the runs at each vector width that both programs' benchmarks make alike.
#pragma once

#include "digits/vector_width.hpp"
#include "streamed_sum/streamed_sum.hpp"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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

// Operands a and b of count random digits each, the same in every run.
struct random_operands {
    std::string a;
    std::string b;

    explicit random_operands(std::size_t count)
        : a(random_digits(count, 1)), b(random_digits(count, 2))
    {
    }
};

// A token of count random digits and the space that ends it, for the token scans.
inline std::string digit_token(std::size_t count)
{
    return random_digits(count, 1) + " ";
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

// Times scan(text) on a token of state.range(0) digits, as bytes of the token scanned.
template <class scan_function>
void token_scan_benchmark(benchmark::State &state, scan_function scan)
{
    const std::string text = digit_token(static_cast<std::size_t>(state.range(0)));
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(scan(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// The streamed sum of two digit texts of state.range(0) digits at each vector width, written to
// the null device, as bytes of both operands read.
inline void write_sum_streamed_benchmark(benchmark::State &state)
{
    const vector_width w = width_of(state);
    const auto n = static_cast<std::size_t>(state.range(0));
    const random_operands operands(n);
    std::vector<char> block(std::size_t{1} << 16);
    std::FILE *out = open_null_output();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(for_tests::write_sum_streamed(
            {operands.a.data(), n}, {operands.b.data(), n}, out, w, block));
    }
    std::fclose(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}

// A benchmark by the name it is reported under.
struct named_benchmark {
    const char *name;
    void (*run)(benchmark::State &);
};

// Registers each of token_scans at 10^3, 10^4, 10^6 and 10^7 digits, and the token scan by_width
// and write_sum_streamed_benchmark at each length and each width that the processor has, the
// width's index the second argument; says in one line on standard error which widths are left
// out, and runs the benchmarks: a width that is not there is not run, rather than run and
// reported as an error.
inline int run_benchmarks(int argc, char **argv, std::initializer_list<named_benchmark> token_scans,
                          named_benchmark by_width)
{
    for (const named_benchmark &b : token_scans) {
        benchmark::RegisterBenchmark(b.name, b.run)->RangeMultiplier(100)->Range(1000, 10'000'000);
    }
    for (const named_benchmark &b :
         {named_benchmark{"write_sum_streamed_benchmark", write_sum_streamed_benchmark},
          by_width}) {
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
