// The starts that the fast-path targets compare the scans of an input's bytes from.
#pragma once

#include <cstddef>

// Calls compare(p) for the first byte and for start, each scan running to the end. Each input
// tries one start but the first, and the fuzzer every start over the inputs it makes, as
// reads hand bytes on from any offset: each of the first 70, every one scanned to the end,
// cost a long input's run more than all its sums, each byte of the plain rules meeting the
// sanitizers' compare hooks.
template <class compare_function> void from_two_starts(std::size_t start, compare_function compare)
{
    compare(std::size_t{0});
    if (start != 0) {
        compare(start);
    }
}
