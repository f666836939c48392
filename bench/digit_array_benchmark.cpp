#include "bench_inputs.hpp"
#include "digit_array.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

// The whole of writing a sum of two n-digit operands, to the null device.
void write_digit_sum_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string a = random_digits(n, 1);
    const std::string b = random_digits(n, 2);
    std::FILE *out = open_null_output();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(write_digit_sum(a.data(), n, b.data(), n, out));
    }
    std::fclose(out);
    // Digits of both operands read per sum.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}

} // namespace

BENCHMARK(write_digit_sum_benchmark)->Arg(99)->RangeMultiplier(10)->Range(1000, 10'000'000);
