#include "bench_inputs.hpp"
#include "decimal_text.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

void reverse_text_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::string text = random_digits(n, 1);
    while (state.KeepRunning()) {
        reverse_text(text.data());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

template <void (*add)(char *, char *, char *)> void add_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::string a = random_digits(n, 1);
    std::string b = random_digits(n, 2);
    std::vector<char> sum(n + 2);
    while (state.KeepRunning()) {
        add(a.data(), b.data(), sum.data());
        benchmark::DoNotOptimize(sum.data());
    }
    // Bytes of both operands read per addition.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}

void add_decimal_texts_benchmark(benchmark::State &state)
{
    add_benchmark<add_decimal_texts>(state);
}
void add_decimal_texts_plain_benchmark(benchmark::State &state)
{
    add_benchmark<add_decimal_texts_plain>(state);
}
void add_decimal_texts_fast_benchmark(benchmark::State &state)
{
    add_benchmark<add_decimal_texts_fast>(state);
}

// The streamed sum of two digit texts, written to the null device.
void write_sum_streamed_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string a = random_digits(n, 1);
    const std::string b = random_digits(n, 2);
    std::FILE *out = open_null_output();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(write_sum_streamed(a.data(), n, b.data(), n, out));
    }
    std::fclose(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}

} // namespace

BENCHMARK(write_sum_streamed_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(reverse_text_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_decimal_texts_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_decimal_texts_plain_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_decimal_texts_fast_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
