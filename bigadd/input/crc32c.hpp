// CRC-32C (Castagnoli) of a run of bytes: the print that a block of an unheld file is known by.
#pragma once

#include <cstddef>
#include <cstdint>

// The CRC-32C of count bytes at p, carried on from crc, the CRC of the bytes before them (0
// for none): crc32c(crc32c(0, x, n), x + n, m) is crc32c(0, x, n + m). Any change confined to
// 32 adjacent bits changes it; other changes leave it as it was once in 2^32. Taken with the
// processor's instruction where it has one (SSE4.2's crc32, asked once, at the first call),
// else eight bytes at a step through tables.
std::uint32_t crc32c(std::uint32_t crc, const char *p, std::size_t count);

// The ways of taking it, which give the same CRC.
enum class crc_way { tables, instruction };

namespace for_tests
{
// Whether this build and processor have way w.
bool crc_way_supported(crc_way w);

// The CRC taken the way w, which must be supported.
std::uint32_t crc32c(std::uint32_t crc, const char *p, std::size_t count, crc_way w);
} // namespace for_tests
