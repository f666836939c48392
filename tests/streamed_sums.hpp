// The streamed sum as both programs' tests run it: at a width, into a block that is bounded.
#pragma once

#include "digits/streamed_sum.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// What write_sum_streamed writes for a and b with the kernels of width w, a block of
// block_size digits at a time, written into a block with a page that cannot be touched right
// after it or right before it, as where says: a write outside the block faults at once.
inline std::string streamed(const std::string &a, const std::string &b, vector_width w,
                            std::size_t block_size = std::size_t{1} << 16,
                            guarded_bytes::guard where = guarded_bytes::guard::after)
{
    guarded_bytes block(std::string(block_size, '#'), where);
    const scratch_file out;
    EXPECT_EQ(write_sum_streamed(a.data(), a.size(), b.data(), b.size(), out.get(), w,
                                 {block.data(), block_size}),
              outcome::ok);
    return out.contents();
}
