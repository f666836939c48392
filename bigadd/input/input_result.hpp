// How a step of the input, or a block of output written through its gate, ended: well, or
// with the failure that ends the run, and its cause.
#pragma once

// The kind, and for read_failed and write_failed the errno of the call that failed, taken
// right at that call, as any call made after it may move errno; 0 where no call told a cause.
// Each program makes its own outcome of it as it is returned, before any other call, so that
// what the system tells of a failed write can still be asked there (outcome.hpp).
struct input_result {
    // input_changed: a byte of the operands was no longer what the token scan found, as when a
    // mapped file is written while it is read.
    enum kind_type { ok, read_failed, write_failed, no_memory, input_changed };
    kind_type kind = ok;
    int error = 0;

    // Not explicit, so that a step says `return input_result::ok;` or
    // `return {input_result::read_failed, errno};`.
    constexpr input_result(kind_type k = ok, int e = 0) : kind(k), error(e) {}
    constexpr bool operator==(kind_type k) const { return kind == k; }
};
