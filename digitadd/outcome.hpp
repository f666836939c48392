// How a step of the run ended: well, or with the failure that ends the run.
#pragma once

// read_failed and write_failed leave errno telling why. input_changed: a byte of the operands
// was no longer what the token scan found, as when a mapped file is written while it is read.
// a_not_decimal, b_not_decimal: an operand that is not a decimal number.
enum class outcome {
    ok,
    read_failed,
    write_failed,
    no_memory,
    input_changed,
    a_not_decimal,
    b_not_decimal
};
