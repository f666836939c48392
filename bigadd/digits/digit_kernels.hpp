// The kernels that scan and add runs of digits, one set per vector width, chosen once.
#pragma once

#include "vector_width.hpp"

#include <cstddef>

// The kernels of one width. Every width's kernels give the same results; they differ only in
// how many bytes they take at a step.
struct digit_kernels {
    vector_width width;

    // How many bytes from bytes on, a whole number of blocks of digit_scan_block
    // (eight_digits.hpp) and at most count, are all '0' to '9': the scan stops before the
    // first block that holds another byte. Only the bytes' values are looked at.
    std::size_t (*leading_digit_bytes)(const char *bytes, std::size_t count);

    // Adds count digits of a and of b (b null: as many '0') and the carry into the last of
    // them, 0 or 1, eight digits at a step from the right-hand end (a wider width takes a
    // register of them at a step while it can), writing the digits to out, which has room for
    // count. Stops before the first eight that hold a byte that is not '0' to '9', writing
    // nothing of them, and where fewer than eight are left. Gives how many positions at the
    // right-hand end it added, a multiple of eight; carry becomes the carry out of the leftmost
    // of them.
    std::size_t (*add_digit_steps)(const char *a, const char *b, std::size_t count, int &carry,
                                   char *out);
};

// The set at width w where this processor has it (width_supported), else at the widest
// narrower width it has: no kernel of a width the processor lacks is handed out. The
// portable width asks the processor nothing. For tests and benchmarks to run each width.
const digit_kernels &kernels_for(vector_width w);

// The set for a job over count bytes: at width_for(count), so that small jobs stay with the
// portable width and never ask the processor; the set for long jobs is found once per run.
const digit_kernels &kernels_for_count(std::size_t count);
