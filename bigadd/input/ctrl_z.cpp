// Finding the Ctrl-Z that ends an input: the plain rule, and a search a block at a time.
#include "ctrl_z.hpp"

#include <cstdint>
#include <cstring>

namespace
{

using sixteen_bytes = unsigned char __attribute__((vector_size(16)));

// Sets in hits a byte for each byte of the 16 at p that is a Ctrl-Z. (Vectors go by
// reference: returned by value, they have no fixed calling convention on every target.)
void add_ctrl_z_bytes(sixteen_bytes &hits, const char *p)
{
    sixteen_bytes v;
    std::memcpy(&v, p, sizeof v);
    hits |= reinterpret_cast<sixteen_bytes>(v == ctrl_z);
}

// Whether any of the block's bytes at p is a Ctrl-Z: four vectors compared and the results
// gathered into one, so that a block costs one test.
bool block_holds_ctrl_z(const char *p)
{
    sixteen_bytes hits = {};
    for (std::size_t i = 0; i < ctrl_z_block; i += sizeof hits) {
        add_ctrl_z_bytes(hits, p + i);
    }
    // digits/eight_digits.hpp's any_set again: input/ is beneath digits/ and may not include it.
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

} // namespace

std::size_t before_ctrl_z_plain(const char *from, std::size_t count, bool &found)
{
    const void *z = std::memchr(from, ctrl_z, count);
    found = z != nullptr;
    return found ? static_cast<std::size_t>(static_cast<const char *>(z) - from) : count;
}

// Blocks, as the C runtime's memchr on Windows (and Wine's) looks at a byte at a time, and
// every byte read from a file or pipe is searched: a long run from a pipe spent a measurable
// part of its time there (docs/benchmarks.md, "The Ctrl-Z search").
std::size_t before_ctrl_z(const char *from, std::size_t count, bool &found)
{
    std::size_t done = 0;
    while (count - done >= ctrl_z_block && !block_holds_ctrl_z(from + done)) {
        done += ctrl_z_block;
    }
    // The block with the Ctrl-Z, or the last few bytes, by the plain rule.
    return done + before_ctrl_z_plain(from + done, count - done, found);
}
