// The block fingerprint at each vector width against its plain rule, on bytes and a key from the
// input.
#include "input/fingerprint_widths.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first eight bytes seed the key, so that a finding can be had again; the rest, as
    // long as a block at most, are fingerprinted from each alignment a load can meet.
    std::uint64_t seed = 0;
    const std::size_t seed_bytes = size < 8 ? size : 8;
    std::memcpy(&seed, data, seed_bytes);
    const char *bytes = reinterpret_cast<const char *>(data) + seed_bytes;
    std::size_t length = size - seed_bytes;
    length = length < fingerprint_block ? length : fingerprint_block;

    static fingerprint_key key;
    std::mt19937_64 random(seed);
    // Only the words a fingerprint of length bytes uses, as a run draws only those.
    for (std::size_t w = 0; w < (length + 7) / 8 * 2; ++w) {
        key.words[w] = static_cast<std::uint32_t>(random());
    }
    static std::vector<char> copy(fingerprint_block + 64);
    const block_fingerprint rule = fingerprint_by_rule(key, bytes, length);
    for (const fingerprint_width w : all_fingerprint_widths) {
        if (!fingerprint_width_supported(w)) {
            continue;
        }
        char *to = copy.data() + seed % 64;
        if (fingerprint_at(w, key, bytes, nullptr, length) != rule ||
            fingerprint_at(w, key, bytes, to, length) != rule ||
            (length > 0 && std::memcmp(to, bytes, length) != 0)) {
            std::abort();
        }
    }
    return 0;
}
