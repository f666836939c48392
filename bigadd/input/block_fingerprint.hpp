// The fingerprint that a block of a file read through checked copies is known by: NH over 32-bit
// words, keyed for each run from the system's random source.
#pragma once

#include <cstddef>
#include <cstdint>

// A file read through checked copies is known by blocks of this many bytes, from the first
// byte the input holds.
constexpr std::size_t fingerprint_block = std::size_t{1} << 16;

using block_fingerprint = std::uint64_t;

// The key of a run's fingerprints: a 32-bit word for each of a block's, drawn at random. Kept from
// every other process, so that no writer can choose a change that keeps a fingerprint.
struct fingerprint_key {
    std::uint32_t words[fingerprint_block / 4];
};

// Fills from the system's random source (getrandom, BCryptGenRandom) the words of key that
// the fingerprints of blocks of at most longest bytes use: an input shorter than a block draws no
// more than it needs of the 64 KiB a whole key takes from the system's source. False where the
// source gives nothing, errno telling why.
bool draw_fingerprint_key(fingerprint_key &key, std::size_t longest = fingerprint_block);

// The fingerprint of the length bytes at bytes, length at most fingerprint_block, under key: the
// sum, modulo 2^64, of (m[2i] + k[2i]) (m[2i+1] + k[2i+1]) over the bytes' 32-bit words m (little-
// endian, the last one filled up with zero bytes), each pair added modulo 2^32 (NH, as in
// UMAC). For any two different runs of bytes of the same length, chosen without the key, the
// chance that their fingerprints are the same is at most 2^-32 over the keys. Taken at the widest
// vector width the processor has (fingerprint_widths.hpp).
block_fingerprint fingerprint_of(const fingerprint_key &key, const char *bytes, std::size_t length);

// The length bytes at bytes copied to copy, and the fingerprint of the copy: each byte read once,
// and the fingerprint of the very bytes the copy holds.
block_fingerprint copy_and_fingerprint(const fingerprint_key &key, const char *bytes, char *copy,
                                       std::size_t length);

// The plain rule that fingerprint_of follows at every width: the fingerprint of the length bytes at
// bytes, which stand in their block from its word from_word on (an even one).
block_fingerprint fingerprint_by_rule(const fingerprint_key &key, const char *bytes,
                                      std::size_t length, std::size_t from_word = 0);
