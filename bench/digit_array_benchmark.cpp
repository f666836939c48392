#include "digit_array.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace
{

std::vector<std::int32_t> random_digits(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> digit(0, 9);
    std::vector<std::int32_t> digits(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i) {
        digits[i] = digit(random);
    }
    return digits;
}

// The whole of add_digit_arrays, the writing of the sum included (to the null device). b
// keeps the sum of each round, digits again, so the next round adds like the first.
void add_digit_arrays_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<std::int32_t> a = random_digits(n, 1);
    std::vector<std::int32_t> b = random_digits(n, 2);
#ifdef _WIN32
    std::FILE *out = std::fopen("NUL", "wb");
#else
    std::FILE *out = std::fopen("/dev/null", "wb");
#endif
    while (state.KeepRunning()) {
        b[n] = 0;
        benchmark::DoNotOptimize(add_digit_arrays(a.data(), b.data(), n, n, out));
    }
    std::fclose(out);
    // Bytes of both arrays read per addition.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0) *
                            static_cast<std::int64_t>(sizeof(std::int32_t)));
}

template <void (*add)(const std::int32_t *, std::int32_t *, std::size_t)>
void add_only_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::vector<std::int32_t> a = random_digits(n, 1);
    std::vector<std::int32_t> b = random_digits(n, 2);
    while (state.KeepRunning()) {
        b[n] = 0;
        add(a.data(), b.data(), n);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0) *
                            static_cast<std::int64_t>(sizeof(std::int32_t)));
}

void add_digit_arrays_plain_benchmark(benchmark::State &state)
{
    add_only_benchmark<add_digit_arrays_plain>(state);
}
void add_digit_arrays_fast_benchmark(benchmark::State &state)
{
    add_only_benchmark<add_digit_arrays_fast>(state);
}

} // namespace

BENCHMARK(add_digit_arrays_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_digit_arrays_plain_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_digit_arrays_fast_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
