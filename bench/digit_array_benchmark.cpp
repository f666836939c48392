// digitadd's ways of adding and its token scan, each beside the plain form it stands in for.
#include "bench_inputs.hpp"
#include "digit_array.hpp"
#include "digit_sum.hpp"
#include "read_token.hpp"
#include "streamed_sum/streamed_sum.hpp"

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
    const random_operands operands(n);
    const std::string bytes = operands.a + operands.b;
    std::FILE *out = open_null_output();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(write_digit_sum({bytes}, {0, n, true}, {n, n, true}, out));
    }
    std::fclose(out);
    // Digits of both operands read per sum.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}

// The streamed sum and the rule on what both take: operands of 99 digits.
template <outcome (*write)(const char *, std::size_t, const char *, std::size_t, std::FILE *)>
void short_sum_benchmark(benchmark::State &state)
{
    const random_operands operands(99);
    std::FILE *out = open_null_output();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(write(operands.a.data(), 99, operands.b.data(), 99, out));
    }
    std::fclose(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * 99);
}

void write_digit_sum_plain_benchmark(benchmark::State &state)
{
    short_sum_benchmark<write_digit_sum_plain>(state);
}
outcome streamed_where_they_lie(const char *a, std::size_t la, const char *b, std::size_t lb,
                                std::FILE *out)
{
    return write_sum_streamed({a, la}, {b, lb}, out);
}
void write_sum_streamed_short_benchmark(benchmark::State &state)
{
    short_sum_benchmark<streamed_where_they_lie>(state);
}

// Nines over zeros: every position passes a carry on, so the search for the carry into each
// block runs to the end of the operands unless it remembers where it stopped.
void write_sum_streamed_nines_benchmark(benchmark::State &state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string a(n, '9');
    const std::string b(n, '0');
    std::FILE *out = open_null_output();
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(write_sum_streamed({a.data(), n}, {b.data(), n}, out));
    }
    std::fclose(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * state.range(0));
}

// The token scan, 64 bytes at a step, against a byte at a time, on a long token of digits.
template <std::size_t (*scan)(const char *, std::size_t, std::size_t)>
void digits_end_with(benchmark::State &state)
{
    token_scan_benchmark(state,
                         [](const std::string &text) { return scan(text.data(), 0, text.size()); });
}

// The token scan at each vector width, on a long token of digits.
void digits_end_by_width_benchmark(benchmark::State &state)
{
    const vector_width w = width_of(state);
    token_scan_benchmark(state, [w](const std::string &text) {
        return for_tests::digits_end(text.data(), 0, text.size(), w);
    });
}

} // namespace

BENCHMARK(write_digit_sum_benchmark)->Arg(99)->RangeMultiplier(10)->Range(1000, 10'000'000);
BENCHMARK(write_digit_sum_plain_benchmark);
BENCHMARK(write_sum_streamed_short_benchmark);
BENCHMARK(write_sum_streamed_nines_benchmark)->RangeMultiplier(100)->Range(1000, 10'000'000);

// The token scans; the streamed sum and the token scan at each width, registered at the start
// for the widths that the processor has.
int main(int argc, char **argv)
{
    return run_benchmarks(argc, argv,
                          {{"digits_end_benchmark", digits_end_with<digits_end>},
                           {"digits_end_plain_benchmark", digits_end_with<digits_end_plain>}},
                          {"digits_end_by_width_benchmark", digits_end_by_width_benchmark});
}
