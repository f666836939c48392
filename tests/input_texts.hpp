// What the tests ask of the bytes an input holds: whether it maps them, and a token's text.
#pragma once

#include "input/input.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

inline bool is_mapped(where_kept h)
{
    return h == where_kept::held_file || h == where_kept::checked_file;
}

// The length bytes at offset begin of what the input holds, read as the sums read them.
inline std::string text_of(const input_bytes &held, std::size_t begin, std::size_t length)
{
    static char room[reader_room];
    operand_reader reader(held.operand(begin, length), room);
    std::string text;
    for (std::size_t p = 0; p < length; p += fingerprint_block) {
        const std::size_t count = std::min(fingerprint_block, length - p);
        text.append(reader.read(p, count), count);
    }
    return text;
}
