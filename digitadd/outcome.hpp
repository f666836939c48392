// How a step of the run ended: well, or with the failure that ends the run, and its cause.
#pragma once

#include "input/input_result.hpp"

// The cause of a write that has just failed with errno error, as the system tells it
// (output_posix.cpp, output_windows.cpp): on Windows the C runtime reports a pipe whose reader
// has gone as EINVAL, so the system's own error of the write is asked, and that is EPIPE.
int failed_write_cause(int error);

// The kind, and for read_failed and write_failed the errno of the call that failed, taken
// right at that call, as any call made after it may move errno; 0 where no call told a cause
// (a write seen to have failed only by the stream's error flag). A write's is passed through
// failed_write_cause here, as the outcome is made right at the failing call too, or from the
// input's result as that is returned, before any other call.
struct outcome {
    // input_changed: a byte of the operands was no longer what the token scan found, as when a
    // mapped file is written while it is read. a_not_decimal, b_not_decimal: an operand that
    // is not a decimal number. operand_too_long: an operand the digit arrays cannot hold, given
    // to the rule that adds in them (digit_array.hpp). The input's kinds come first, each of
    // the same value, so that an input_result's kind is one.
    enum kind_type {
        ok = input_result::ok,
        read_failed = input_result::read_failed,
        write_failed = input_result::write_failed,
        no_memory = input_result::no_memory,
        input_changed = input_result::input_changed,
        a_not_decimal,
        b_not_decimal,
        operand_too_long
    };
    kind_type kind = ok;
    int error = 0;

    // Not explicit, so that a step says `return outcome::ok;` or
    // `return {outcome::read_failed, errno};`.
    outcome(kind_type k = ok, int e = 0)
        : kind(k), error(k == write_failed ? failed_write_cause(e) : e)
    {
    }
    // Not explicit either, so that a step returns what the input gave it as it is.
    outcome(input_result r) : outcome(static_cast<kind_type>(r.kind), r.error) {}
    constexpr bool operator==(kind_type k) const { return kind == k; }
};
