// Finding the Ctrl-Z that ends an input on Windows, where a file or pipe read as bytes ends at one.
#pragma once

#include <cstddef>

constexpr char ctrl_z = '\x1a';

// The bytes at from, count of them, up to the first Ctrl-Z: their count, and whether one was
// found. (Counted from from: pointers more than 2 GiB apart have no difference in a 32-bit
// ptrdiff_t.) Searches ctrl_z_block bytes at a time in the compiler's vector types, and the
// block that holds a Ctrl-Z, and the last few bytes, by the plain rule.
constexpr std::size_t ctrl_z_block = 64;
std::size_t before_ctrl_z(const char *from, std::size_t count, bool &found);

// The same by memchr: the plain rule that before_ctrl_z must equal.
std::size_t before_ctrl_z_plain(const char *from, std::size_t count, bool &found);
