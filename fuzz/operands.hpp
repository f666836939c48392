// Operands made from a fuzzer's bytes: the input split in two, and long operands of digits.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// What the fast-path targets take from an input of at least two bytes: its first two bytes,
// big-endian, are a's length (at most the rest's), rest the bytes after them, b the rest past
// a; shift is where the reads through checked copies lay them (checked_operands.hpp), and
// start where the scans of rest begin besides its first byte: one of its first 70, as the
// last byte chooses.
struct input_operands {
    std::string rest;
    std::string a;
    std::string b;
    std::size_t shift;
    std::size_t start;

    input_operands(const std::uint8_t *data, std::size_t size)
        : rest(reinterpret_cast<const char *>(data) + 2, size - 2),
          a(rest.substr(0, std::min<std::size_t>(rest.size(), data[0] * 256U + data[1]))),
          b(rest.substr(a.size())), shift(1 + size % 61),
          start(rest.empty() ? 0 : data[size - 1] % std::min<std::size_t>(rest.size(), 70))
    {
    }
};

// Digits from the bytes: mostly a byte's value mod 10, but 0xff and the byte k after it stand
// for a run of k * 8 nines, so that carries cross the blocks that sums are written in and the
// vectors' steps. (Carries across the 64 KiB pieces that the sum searches at a time are the
// unit tests': operands that long cost a fuzzed input tens of milliseconds.)
inline std::string digits_of(const std::string &bytes)
{
    constexpr std::size_t longest = std::size_t{1} << 13; // keeps a run quick
    std::string digits;
    for (std::size_t i = 0; i < bytes.size() && digits.size() < longest; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0xff && i + 1 < bytes.size()) {
            digits.append(static_cast<unsigned char>(bytes[++i]) * std::size_t{8}, '9');
        } else {
            digits.push_back(static_cast<char>('0' + byte % 10));
        }
    }
    return digits;
}
