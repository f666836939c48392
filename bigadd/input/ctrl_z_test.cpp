// The search for a Ctrl-Z a block at a time against memchr, the plain rule, wherever the
// Ctrl-Z lies, whatever lies around it and wherever the bytes begin.
#include "ctrl_z.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace
{

// Bytes next to a Ctrl-Z's value, or it with the high bit set, which a search that compares
// wrongly or sign-extends would take for one; a digit; a zero byte.
constexpr char fillers[] = {'\x19', '\x1b', '\x9a', '\x3a', '0', '\0'};

// Starts at every offset within a block's first 16 bytes, lengths past three blocks.
constexpr std::size_t most_start = 16;
constexpr std::size_t most_length = 3 * ctrl_z_block + 2;

struct bytes {
    alignas(ctrl_z_block) std::array<char, most_start + most_length + 1> b{};
};

// Whether every way over length bytes from start, the chosen one, the plain rule and the
// blocks, gives first (length where there is none) and says whether a Ctrl-Z was found.
testing::AssertionResult ways_give(const bytes &in, std::size_t start, std::size_t length,
                                   std::size_t first)
{
    struct way {
        const char *name;
        std::size_t (*search)(const char *, std::size_t, bool &);
    };
    const way ways[] = {{"before_ctrl_z", before_ctrl_z}, {"plain", before_ctrl_z_plain}};
    for (const way &w : ways) {
        bool found = first == length; // wrong, so that a way that leaves it fails
        const std::size_t count = w.search(in.b.data() + start, length, found);
        if (count != first || found != (first < length)) {
            return testing::AssertionFailure()
                   << w.name << " from " << start << " over " << length << " bytes gave " << count
                   << (found ? ", found" : ", none found") << "; the first is at " << first;
        }
    }
    return testing::AssertionSuccess();
}

TEST(ctrl_z, one_at_every_place_or_none_from_every_start)
{
    bytes in;
    for (const char filler : fillers) {
        for (std::size_t start = 0; start < most_start; ++start) {
            for (std::size_t length = 0; length <= most_length; ++length) {
                in.b.fill(filler);
                // Ctrl-Zs just before and just after the bytes searched are not in them.
                if (start > 0) {
                    in.b[start - 1] = ctrl_z;
                }
                in.b[start + length] = ctrl_z;
                ASSERT_TRUE(ways_give(in, start, length, length));
                for (std::size_t z = 0; z < length; ++z) {
                    in.b[start + z] = ctrl_z;
                    ASSERT_TRUE(ways_give(in, start, length, z));
                    in.b[start + z] = filler;
                }
            }
        }
    }
}

TEST(ctrl_z, the_first_of_many_counts)
{
    // A Ctrl-Z every step bytes from the first on, steps either side of a vector's and a
    // block's width; 1 makes every byte from the first on one.
    constexpr std::size_t steps[] = {1, 2, 15, 16, 17, 63, 64, 65};
    bytes in;
    for (const std::size_t step : steps) {
        for (std::size_t start = 0; start < most_start; ++start) {
            const std::size_t length = most_length;
            for (std::size_t first = 0; first < length; ++first) {
                in.b.fill('\x9a');
                for (std::size_t z = first; z < length; z += step) {
                    in.b[start + z] = ctrl_z;
                }
                ASSERT_TRUE(ways_give(in, start, length, first));
            }
        }
    }
}

} // namespace
