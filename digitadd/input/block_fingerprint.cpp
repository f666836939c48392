// The run's key for the block fingerprints, and their plain rule: NH over a block's 32-bit words.
#include "block_fingerprint.hpp"

#include "input_platform.hpp"

#include <algorithm>
#include <cstring>

bool draw_fingerprint_key(fingerprint_key &key, std::size_t longest)
{
    // Whole pairs of words, as the last word of a block is filled up to a pair.
    const std::size_t pairs = (std::min(longest, fingerprint_block) + 7) / 8;
    return random_bytes(key.words, pairs * 8);
}

namespace
{

// The 32-bit word of the four bytes at p, least significant first on every processor, so
// that a fingerprint does not depend on the byte order.
std::uint32_t word_at(const unsigned char *p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8U |
           static_cast<std::uint32_t>(p[2]) << 16U | static_cast<std::uint32_t>(p[3]) << 24U;
}

std::uint64_t pair_of(std::uint32_t m0, std::uint32_t m1, const std::uint32_t *k)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(m0 + k[0])) *
           static_cast<std::uint32_t>(m1 + k[1]);
}

} // namespace

block_fingerprint fingerprint_by_rule(const fingerprint_key &key, const char *bytes,
                                      std::size_t length, std::size_t from_word)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    const std::uint32_t *k = key.words + from_word;
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        sum += pair_of(word_at(p + i), word_at(p + i + 4), k + i / 4);
    }
    if (i < length) {
        unsigned char last[8] = {};
        std::memcpy(last, p + i, length - i);
        sum += pair_of(word_at(last), word_at(last + 4), k + i / 4);
    }
    return sum;
}
