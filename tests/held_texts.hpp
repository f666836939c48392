// What the tests ask of the bytes an input holds: whether it maps them, and a token's text.
#pragma once

#include "input/input.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

inline bool is_mapped(holding h)
{
    return h == holding::mapping || h == holding::unheld_mapping;
}

// The length bytes at offset begin of what the input holds, read as the sums read them.
inline std::string held_text(const held_bytes &held, std::size_t begin, std::size_t length)
{
    static char room[reader_room];
    operand_reader reader(held.operand(begin, length), room);
    std::string text;
    for (std::size_t p = 0; p < length; p += print_block) {
        const std::size_t count = std::min(print_block, length - p);
        text.append(reader.read(p, count), count);
    }
    return text;
}
