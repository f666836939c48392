// CRC-32C (Castagnoli) of a run of bytes: the print that a block of an unheld file is known by.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32C of count bytes at p, carried on from crc, the CRC of the bytes before them (0
// for none): crc32c(crc32c(0, x, n), x + n, m) is crc32c(0, x, n + m). Any change confined to
// 32 adjacent bits changes it; other changes leave it as it was once in 2^32.
std::uint32_t crc32c(std::uint32_t crc, const char *p, std::size_t count);
