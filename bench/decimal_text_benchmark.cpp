// The ways of adding decimal texts, each beside the plain form that it is claimed against.
#include "bench_inputs.hpp"
#include "decimal_text.hpp"
#include "read_token.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Times the in-place reversal that the plain rule performs on its operands and its sum. Each pass
// undoes the one before, so the text alternates between two orders. Its length stays the same, and
// so does the work, which includes the strlen inside reverse_text.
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
    random_operands operands(n);
    std::vector<char> sum(n + 2);
    while (state.KeepRunning()) {
        add(operands.a.data(), operands.b.data(), sum.data());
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
    random_operands operands(n);
    for (std::size_t i = 5; i < n; i += every) {
        operands.a[i] = 'x';
    }
    std::vector<char> sum(n + 2);
    while (state.KeepRunning()) {
        add(operands.a.data(), operands.b.data(), sum.data());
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
// With an 'x' at 5, 13, 21 and so on, any eight neighbouring characters of a hold one, so the rule
// has to take every position.
void add_decimal_texts_one_in_8_benchmark(benchmark::State &state)
{
    add_mixed_benchmark<add_decimal_texts, 8>(state);
}
void add_decimal_texts_from_the_right_one_in_8_benchmark(benchmark::State &state)
{
    add_mixed_benchmark<from_the_right, 8>(state);
}

// The token scan, 64 bytes at a step, against a byte at a time, on a long token of digits.
template <std::size_t (*scan)(const char *, std::size_t, std::size_t, bool &)>
void text_end_with(benchmark::State &state)
{
    token_scan_benchmark(state, [](const std::string &text) {
        bool all_digits = true;
        const std::size_t end = scan(text.data(), 0, text.size(), all_digits);
        benchmark::DoNotOptimize(all_digits);
        return end;
    });
}

// The token scan at each vector width, on a long token of digits.
void text_end_by_width_benchmark(benchmark::State &state)
{
    const vector_width w = width_of(state);
    token_scan_benchmark(state, [w](const std::string &text) {
        bool all_digits = true;
        const std::size_t end = for_tests::text_end(text.data(), 0, text.size(), all_digits, w);
        benchmark::DoNotOptimize(all_digits);
        return end;
    });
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

// The token scans; the streamed sum and the token scan at each width, registered at the start
// for the widths that the processor has.
int main(int argc, char **argv)
{
    return run_benchmarks(argc, argv,
                          {{"text_end_benchmark", text_end_with<text_end>},
                           {"text_end_plain_benchmark", text_end_with<text_end_plain>}},
                          {"text_end_by_width_benchmark", text_end_by_width_benchmark});
}
