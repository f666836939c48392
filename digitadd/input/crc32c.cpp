// CRC-32C by the processor's instruction where it has one, else eight bytes at a step by tables.
#include "crc32c.hpp"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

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

std::uint32_t crc_by_tables(std::uint32_t crc, const char *p, std::size_t count)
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

#if defined(__x86_64__) || defined(__i386__)
// SSE4.2's crc32 takes a word a step, as the tables take a byte: several times as fast, which
// a file read through checked copies pays for in every pass (docs/benchmarks.md). Its words
// are read in the processor's order, which on x86 is the bytes' order.
__attribute__((target("sse4.2"))) std::uint32_t crc_by_instruction(std::uint32_t crc, const char *p,
                                                                   std::size_t count)
{
    crc = ~crc;
    std::size_t i = 0;
#if defined(__x86_64__)
    std::uint64_t wide = crc;
    for (; count - i >= 8; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        wide = __builtin_ia32_crc32di(wide, word);
    }
    crc = static_cast<std::uint32_t>(wide);
#else
    for (; count - i >= 4; i += 4) {
        std::uint32_t word;
        std::memcpy(&word, p + i, sizeof word);
        crc = __builtin_ia32_crc32si(crc, word);
    }
#endif
    for (; i < count; ++i) {
        crc = __builtin_ia32_crc32qi(crc, static_cast<unsigned char>(p[i]));
    }
    return ~crc;
}

bool processor_has_crc32()
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSE4_2) != 0;
}
#endif

bool supported(crc_way w)
{
#if defined(__x86_64__) || defined(__i386__)
    // Asked once: cpuid can trap to a hypervisor, and costs as much as a long CRC there.
    static const bool instruction = processor_has_crc32();
    return w == crc_way::tables || instruction;
#else
    return w == crc_way::tables;
#endif
}

std::uint32_t crc_by(crc_way w, std::uint32_t crc, const char *p, std::size_t count)
{
#if defined(__x86_64__) || defined(__i386__)
    if (w == crc_way::instruction) {
        return crc_by_instruction(crc, p, count);
    }
#endif
    static_cast<void>(w);
    return crc_by_tables(crc, p, count);
}

} // namespace

std::uint32_t crc32c(std::uint32_t crc, const char *p, std::size_t count)
{
    static const crc_way best =
        supported(crc_way::instruction) ? crc_way::instruction : crc_way::tables;
    return crc_by(best, crc, p, count);
}

bool for_tests::crc_way_supported(crc_way w)
{
    return supported(w);
}

std::uint32_t for_tests::crc32c(std::uint32_t crc, const char *p, std::size_t count, crc_way w)
{
    return crc_by(w, crc, p, count);
}
