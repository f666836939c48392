// The ways of adding decimal texts, each beside the plain form that it is claimed against.
#include "bench_inputs.hpp"
#include "decimal_text.hpp"
#include "read_token.hpp"
#include "streamed_sum/streamed_sum.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

void from_the_right(char *a, char *b, char *sum)
{
    for_tests::add_decimal_texts_from_the_right(a, std::strlen(a), b, std::strlen(b), sum);
}

// The rule and its fast form on what the program sends the fast form: long operands, and
// among them some bytes that are no digits (one in every `every`), which the eight-digit steps
// must go around.
template <void (*add)(char *, char *, char *), std::size_t every = 64>
void add_mixed_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    std::string a = random_digits(n, 1);
    std::string b = random_digits(n, 2);
    for (std::size_t i = 5; i < n; i += every) {
        a[i] = 'x';
    }
    std::vector<char> sum(n + 2);
    while (state.KeepRunning()) {
        add(a.data(), b.data(), sum.data());
        benchmark::DoNotOptimize(sum.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}

void add_decimal_texts_benchmark(benchmark::State &state)
{
    add_benchmark<add_decimal_texts>(state);
}
void add_decimal_texts_from_the_right_benchmark(benchmark::State &state)
{
    add_benchmark<from_the_right>(state);
}
void add_decimal_texts_mixed_benchmark(benchmark::State &state)
{
    add_mixed_benchmark<add_decimal_texts>(state);
}
void add_decimal_texts_from_the_right_mixed_benchmark(benchmark::State &state)
{
    add_mixed_benchmark<from_the_right>(state);
}
void add_decimal_texts_one_in_8_benchmark(benchmark::State &state)
{
    add_mixed_benchmark<add_decimal_texts, 8>(state);
}
void add_decimal_texts_from_the_right_one_in_8_benchmark(benchmark::State &state)
{
    add_mixed_benchmark<from_the_right, 8>(state);
}

// The streamed sum of two digit texts at each vector width, written to the null device.
void write_sum_streamed_benchmark(benchmark::State &state)
{
    const vector_width w = width_of(state);
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string a = random_digits(n, 1);
    const std::string b = random_digits(n, 2);
    std::vector<char> block(std::size_t{1} << 16);
    std::FILE *out = open_null_output();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(
            for_tests::write_sum_streamed({a.data(), n}, {b.data(), n}, out, w, block));
    }
    std::fclose(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}

// The token scan, 64 bytes at a step, against a byte at a time, on a long token of digits.
template <std::size_t (*scan)(const char *, std::size_t, std::size_t, bool &)>
void token_scan_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string text = random_digits(n, 1) + " ";
    while (state.KeepRunning()) {
        bool all_digits = true;
        benchmark::DoNotOptimize(scan(text.data(), 0, text.size(), all_digits));
        benchmark::DoNotOptimize(all_digits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void text_end_benchmark(benchmark::State &state)
{
    token_scan_benchmark<text_end>(state);
}
void text_end_plain_benchmark(benchmark::State &state)
{
    token_scan_benchmark<text_end_plain>(state);
}

// The token scan at each vector width, on a long token of digits.
void text_end_by_width_benchmark(benchmark::State &state)
{
    const vector_width w = width_of(state);
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string text = random_digits(n, 1) + " ";
    while (state.KeepRunning()) {
        bool all_digits = true;
        benchmark::DoNotOptimize(for_tests::text_end(text.data(), 0, text.size(), all_digits, w));
        benchmark::DoNotOptimize(all_digits);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(reverse_text_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_decimal_texts_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_decimal_texts_from_the_right_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_decimal_texts_mixed_benchmark)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(add_decimal_texts_from_the_right_mixed_benchmark)
    ->RangeMultiplier(10)
    ->Range(1000, 10'000'000);
BENCHMARK(add_decimal_texts_one_in_8_benchmark)->Arg(10'000'000);
BENCHMARK(add_decimal_texts_from_the_right_one_in_8_benchmark)->Arg(10'000'000);
BENCHMARK(text_end_benchmark)->RangeMultiplier(100)->Range(1000, 10'000'000);
BENCHMARK(text_end_plain_benchmark)->RangeMultiplier(100)->Range(1000, 10'000'000);

// Those at each width, registered at the start for the widths that the processor has.
int main(int argc, char **argv)
{
    return run_benchmarks(argc, argv,
                          {{"write_sum_streamed_benchmark", write_sum_streamed_benchmark},
                           {"text_end_by_width_benchmark", text_end_by_width_benchmark}});
}
