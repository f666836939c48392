// The sum of the operands as read, made in the way of adding that suits them, and written.
#pragma once

#include "streamed_sum.hpp"

#include <cstddef>
#include <cstdio>

// An operand as read: length characters at text, not terminated. all_digits tells whether
// every character is '0' to '9'.
struct operand {
    const char *text = nullptr;
    std::size_t length = 0;
    bool all_digits = true;
};

// The sum of a and b ready to be written: a and b as texts (each up to its first zero byte,
// where a terminated string would end), and either the sum's text or, where it is streamed,
// nothing yet. a and b are the copies that the sum was made of, where it was made of copies.
struct decimal_sum {
    operand a;
    operand b;
    char *text = nullptr;
    char *a_copy = nullptr;
    char *b_copy = nullptr;

    decimal_sum() = default;
    decimal_sum(const decimal_sum &) = delete;
    decimal_sum &operator=(const decimal_sum &) = delete;
    ~decimal_sum();
};

enum class making { ok, no_memory, input_changed };

// Makes the sum of a and b ready, so that a lack of memory shows before anything of it is
// written. Gives input_changed where a copy of an operand no longer holds what the token
// scan found in it. The operands' characters must stay in place until the sum has been
// written.
making make_sum(const operand &a, const operand &b, decimal_sum &sum);

// Writes the text of sum to out, with no line end.
writing write_sum(const decimal_sum &sum, std::FILE *out);
