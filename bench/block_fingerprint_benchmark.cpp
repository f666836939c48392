// The fingerprint of the blocks of a file read through checked copies, at each vector width,
// against a plain read of the same bytes: in blocks the cache holds, and across more memory than it
// holds.
#include "input/fingerprint_widths.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// The bytes fingerprinted: one block, read again and again, or 256 MiB, read once a pass.
std::vector<char> bytes_for(const benchmark::State &state)
{
    const std::size_t size = state.range(1) == 0 ? fingerprint_block : std::size_t{256} << 20;
    return std::vector<char>(size, '7');
}

// The yardstick: every 64-bit word of the bytes read and added up, which is as little as a
// pass over them can do.
std::uint64_t plain_read(const char *bytes, std::size_t length)
{
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 8 <= length; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        sum += word;
    }
    return sum;
}

// range(0): the width; range(1): in the cache or from memory; copying: each block copied into
// a room of one block as it is fingerprinted, as the checked copies do.
template <bool copying> void block_fingerprint_benchmark(benchmark::State &state)
{
    const auto w = static_cast<fingerprint_width>(state.range(0));
    if (!fingerprint_width_supported(w)) {
        state.SkipWithError("this processor lacks the width");
        return;
    }
    static fingerprint_key key;
    if (!draw_fingerprint_key(key)) {
        state.SkipWithError("no random bytes for the key");
        return;
    }
    state.SetLabel(fingerprint_width_name(w));
    const std::vector<char> bytes = bytes_for(state);
    std::vector<char> room(fingerprint_block);
    char *copy = copying ? room.data() : nullptr;
    while (state.KeepRunning()) {
        for (std::size_t p = 0; p < bytes.size(); p += fingerprint_block) {
            benchmark::DoNotOptimize(
                fingerprint_at(w, key, bytes.data() + p, copy, fingerprint_block));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void plain_read_benchmark(benchmark::State &state)
{
    const std::vector<char> bytes = bytes_for(state);
    while (state.KeepRunning()) {
        for (std::size_t p = 0; p < bytes.size(); p += fingerprint_block) {
            benchmark::DoNotOptimize(plain_read(bytes.data() + p, fingerprint_block));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void each_width(benchmark::internal::Benchmark *b)
{
    for (const fingerprint_width w : all_fingerprint_widths) {
        b->Args({static_cast<std::int64_t>(w), 0})->Args({static_cast<std::int64_t>(w), 1});
    }
}

} // namespace

BENCHMARK_TEMPLATE(block_fingerprint_benchmark, false)->Apply(each_width);
BENCHMARK_TEMPLATE(block_fingerprint_benchmark, true)->Apply(each_width);
// The width's argument is unused: 0.
BENCHMARK(plain_read_benchmark)->Args({0, 0})->Args({0, 1});

BENCHMARK_MAIN();
