// CRC-32C eight bytes at a step, through eight tables made when the program is compiled.
#include "crc32c.hpp"

#include <array>

namespace
{

using crc_tables = std::array<std::array<std::uint32_t, 256>, 8>;

// Table 0 is the CRC of each byte alone, reflected (polynomial 0x82F63B78); table k that of
// the byte followed by k zero bytes, so that eight bytes take eight lookups side by side
// instead of eight in turn, each waiting for the last.
constexpr crc_tables make_tables()
{
    crc_tables t = {};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t crc = n;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0x82F63B78U : 0U);
        }
        t[0][n] = crc;
    }
    for (std::size_t k = 1; k < 8; ++k) {
        for (std::size_t n = 0; n < 256; ++n) {
            t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFU];
        }
    }
    return t;
}

constexpr crc_tables tables = make_tables();

std::uint32_t byte_at(const char *p, std::size_t i)
{
    return static_cast<unsigned char>(p[i]);
}

} // namespace

std::uint32_t crc32c(std::uint32_t crc, const char *p, std::size_t count)
{
    crc = ~crc;
    std::size_t i = 0;
    // The bytes are taken one by one, not as a word, so that the order is the same on every
    // processor; compilers make one load of the first four.
    for (; count - i >= 8; i += 8) {
        crc ^= byte_at(p, i) | byte_at(p, i + 1) << 8 | byte_at(p, i + 2) << 16 |
               byte_at(p, i + 3) << 24;
        crc = tables[7][crc & 0xFFU] ^ tables[6][(crc >> 8) & 0xFFU] ^
              tables[5][(crc >> 16) & 0xFFU] ^ tables[4][crc >> 24] ^ tables[3][byte_at(p, i + 4)] ^
              tables[2][byte_at(p, i + 5)] ^ tables[1][byte_at(p, i + 6)] ^
              tables[0][byte_at(p, i + 7)];
    }
    for (; i < count; ++i) {
        crc = (crc >> 8) ^ tables[0][(crc ^ byte_at(p, i)) & 0xFFU];
    }
    return ~crc;
}
