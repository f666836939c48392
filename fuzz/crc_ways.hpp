// The CRC-32C of a file read through checked copies, by each way this processor has, compared.
#pragma once

#include "input/crc32c.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Each way against the tables, from each of the first starts and carried on from a cut, as
// blocks of any length and alignment are printed.
inline void compare_crc_ways(const std::string &bytes)
{
    if (!for_tests::crc_way_supported(crc_way::instruction)) {
        return;
    }
    for (std::size_t p = 0; p < std::min<std::size_t>(bytes.size(), 9); ++p) {
        const char *from = bytes.data() + p;
        const std::size_t count = bytes.size() - p;
        const std::size_t cut = count / 2;
        const std::uint32_t tables = for_tests::crc32c(0, from, count, crc_way::tables);
        const std::uint32_t first = for_tests::crc32c(0, from, cut, crc_way::instruction);
        if (for_tests::crc32c(0, from, count, crc_way::instruction) != tables ||
            for_tests::crc32c(first, from + cut, count - cut, crc_way::instruction) != tables) {
            std::abort();
        }
    }
}
