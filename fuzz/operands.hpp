// Long operands of digits made from a fuzzer's bytes, for the streamed sums.
#pragma once

#include <cstddef>
#include <string>

// Digits from the bytes: mostly a byte's value mod 10, but 0xff and the byte k after it stand
// for a run of k * 512 nines, so that carries cross the blocks that sums are written in.
inline std::string digits_of(const std::string &bytes)
{
    constexpr std::size_t longest = std::size_t{1} << 18; // keeps a run quick
    std::string digits;
    for (std::size_t i = 0; i < bytes.size() && digits.size() < longest; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0xff && i + 1 < bytes.size()) {
            digits.append(static_cast<unsigned char>(bytes[++i]) * std::size_t{512}, '9');
        } else {
            digits.push_back(static_cast<char>('0' + byte % 10));
        }
    }
    return digits;
}
