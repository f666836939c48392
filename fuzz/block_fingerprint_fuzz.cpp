// The block fingerprint at each vector width against its plain rule, on bytes and a key from the
// input.
#include "fingerprint_ways.hpp"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first eight bytes seed the key; the rest are fingerprinted.
    std::uint64_t seed = 0;
    const std::size_t seed_bytes = size < 8 ? size : 8;
    std::memcpy(&seed, data, seed_bytes);
    compare_fingerprints(reinterpret_cast<const char *>(data) + seed_bytes, size - seed_bytes,
                         seed);
    return 0;
}
