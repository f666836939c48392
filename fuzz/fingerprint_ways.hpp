// The block fingerprint at each vector width, the one the input takes, compared with its plain
// rule.
#pragma once

#include "input/fingerprint_widths.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

// The fingerprint of the bytes (at most a block of them) at every width the processor has,
// copied and not, against the rule, under a key made from seed so that a finding can be had
// again; the copy must be the bytes, wherever in a room it lies.
inline void compare_fingerprints(const char *bytes, std::size_t length, std::uint64_t seed)
{
    length = length < fingerprint_block ? length : fingerprint_block;
    static fingerprint_key key;
    std::mt19937_64 random(seed);
    // Only the words a fingerprint of length bytes uses, as a run draws only those.
    for (std::size_t w = 0; w < (length + 7) / 8 * 2; ++w) {
        key.words[w] = static_cast<std::uint32_t>(random());
    }
    static std::vector<char> copy(fingerprint_block + 64);
    char *to = copy.data() + seed % 64;
    const block_fingerprint rule = fingerprint_by_rule(key, bytes, length);
    for (const fingerprint_width w : all_fingerprint_widths) {
        if (fingerprint_width_supported(w) &&
            (fingerprint_at(w, key, bytes, nullptr, length) != rule ||
             fingerprint_at(w, key, bytes, to, length) != rule ||
             (length > 0 && std::memcmp(to, bytes, length) != 0))) {
            std::abort();
        }
    }
}
