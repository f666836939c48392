// A file changed between the token scan and the sum, where the system does not hold it
// against writers: what each way of adding does with it. Include after read_token.hpp.
#pragma once

#include "input/input.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

// count random digits, the same for the same seed.
inline std::string random_digits(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string digits(count, '0');
    for (char &c : digits) {
        c = static_cast<char>('0' + std::uniform_int_distribution<int>(0, 9)(random));
    }
    return digits;
}

// What a program does with the tokens it read: its sum and whatever else it writes.
using run_of_tokens =
    std::function<outcome(const input_bytes &, const token &, const token &, std::FILE *)>;

// A run on a file holding contents, mapped and read through checked copies, with bytes
// written over at offset through the file once the tokens are read, as another process
// would: its outcome, and what it wrote into written.
inline outcome run_after_a_change(const std::string &contents, std::size_t offset,
                                  const std::string &bytes, const run_of_tokens &run,
                                  std::string &written)
{
    const scratch_file f(contents);
    input in;
    in.open(f.descriptor(), input_way::map_unheld);
    EXPECT_EQ(in.kept_in(), where_kept::checked_file);
    token a;
    token b;
    EXPECT_EQ(read_token(in, a), outcome::ok);
    EXPECT_EQ(read_token(in, b), outcome::ok);
    const input_bytes held = in.finish();
    const long unread = std::ftell(f.get());
    EXPECT_EQ(std::fseek(f.get(), static_cast<long>(offset), SEEK_SET), 0);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f.get()), bytes.size());
    EXPECT_EQ(std::fflush(f.get()), 0);
    EXPECT_EQ(std::fseek(f.get(), unread, SEEK_SET), 0);
    const scratch_file out;
    const outcome o = run(held, a, b, out.get());
    written = out.contents();
    return o;
}

// Where in an operand of length digits at offset at of the file a change is tried: its ends,
// and the edges of the blocks that the checked copies are known by.
inline std::vector<std::size_t> places_to_change(std::size_t at, std::size_t length)
{
    std::vector<std::size_t> places = {at, at + length / 2, at + length - 1};
    for (std::size_t edge = fingerprint_block; edge < at + length; edge += fingerprint_block) {
        for (const std::size_t p : {edge - 1, edge}) {
            if (p >= at) {
                places.push_back(p);
            }
        }
    }
    return places;
}
