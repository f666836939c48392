// A region of address space reserved once and made writable as it fills, so that bytes read
// into it never move and only its written part claims memory.
#pragma once

#include <cstddef>
#include <cstdint>

struct region {
    char *begin = nullptr;
    std::size_t reserved = 0; // 0 where there is none
    std::size_t writable = 0;
};

// Whether this machine makes a region pay for a long input read as it comes.
bool region_pays();

// Reserves a region as large as an input held in memory can grow, its first writable bytes
// writable; false, with r unchanged, where it is refused or would be too small: on Linux
// smaller than writable, on Windows smaller than twice writable.
bool reserve_region(region &r, std::size_t writable);

#ifndef _WIN32
// Linux: the length reserved on a machine of memory bytes of memory and swap, a whole number
// of huge pages.
std::size_t region_length(std::uintmax_t memory);
#endif

// Makes r writable up to length, which is at most r.reserved; false where that is refused.
bool make_writable(region &r, std::size_t length);

void release_region(region &r);
