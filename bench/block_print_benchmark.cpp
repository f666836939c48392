// The print of the blocks of a file read through checked copies, against a plain read of the
// same bytes: in blocks the cache holds, and across more memory than it holds.
#include "input/block_print.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// The bytes printed: one block, read again and again, or 256 MiB, read once a pass.
std::vector<char> bytes_for(const benchmark::State &state)
{
    const std::size_t size = state.range(0) == 0 ? print_block : std::size_t{256} << 20;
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

void block_print_benchmark(benchmark::State &state)
{
    static print_key key;
    if (!draw_print_key(key)) {
        state.SkipWithError("no random bytes for the key");
        return;
    }
    const std::vector<char> bytes = bytes_for(state);
    while (state.KeepRunning()) {
        for (std::size_t p = 0; p < bytes.size(); p += print_block) {
            benchmark::DoNotOptimize(print_of(key, bytes.data() + p, print_block));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void plain_read_benchmark(benchmark::State &state)
{
    const std::vector<char> bytes = bytes_for(state);
    while (state.KeepRunning()) {
        for (std::size_t p = 0; p < bytes.size(); p += print_block) {
            benchmark::DoNotOptimize(plain_read(bytes.data() + p, print_block));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

} // namespace

// 0: one block, in the cache; 1: 256 MiB, from memory.
BENCHMARK(block_print_benchmark)->Arg(0)->Arg(1);
BENCHMARK(plain_read_benchmark)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
