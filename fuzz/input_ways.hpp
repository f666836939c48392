// The ways the whole-program targets open the input on a fuzzer's bytes.
#pragma once

#include "input/input.hpp"
#include "memory_input.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// Runs check(in, bytes) with in opened on the bytes each way the programs read: mapped (and
// held against writers where the system will), read through checked copies of the mapping,
// and read.
template <class check_function>
void check_each_way(const std::uint8_t *data, std::size_t size, check_function check)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    for (const input_way way : {input_way::best, input_way::map_unheld, input_way::read}) {
        input in;
        in.open(memory_input(data, size), way);
        check(in, bytes);
    }
}
