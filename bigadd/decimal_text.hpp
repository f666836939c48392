// Addition of non-negative integers held as decimal texts: zero-terminated strings of
// digit characters, most significant first. The caller owns every buffer.
#pragma once

#include <cstddef>
#include <cstdio>

// Reverses text in place; the terminator stays where it is.
void reverse_text(char *text);

// Writes the decimal text of a + b into sum, which must have room for one character more
// than the longer operand, plus the terminator; characters after the terminator are left as
// they were. a and b read as before when it returns. Each character counts as its code taken
// as a signed 8-bit value, so characters other than digits give a defined, if odd, result.
void add_decimal_texts(char *a, char *b, char *sum);

// An operand as read: length characters at text, not terminated, whose text ends at the
// first zero byte if it holds one. all_digits tells whether every character is '0' to '9'.
struct operand {
    const char *text = nullptr;
    std::size_t length = 0;
    bool all_digits = true;
};

// The sum of a and b ready to be written: either its text, made by add_decimal_texts, or,
// for long operands of digits only, the operands, added as the sum is written.
struct decimal_sum {
    operand a;
    operand b;
    char *text = nullptr;

    decimal_sum() = default;
    decimal_sum(const decimal_sum &) = delete;
    decimal_sum &operator=(const decimal_sum &) = delete;
    ~decimal_sum();
};

// Makes the sum of a and b ready, so that a lack of memory shows before anything of it is
// written. Returns false when there is not enough memory. The operands' characters must
// stay in place until the sum has been written.
bool make_sum(const operand &a, const operand &b, decimal_sum &sum);

// Writes the text of sum to out, with no line end. Returns false if writing failed.
bool write_sum(const decimal_sum &sum, std::FILE *out);

// The ways that the sum is made, which give the same bytes on every input they take;
// exposed so that tests can compare them.
// The rule as done on paper: reverse a and b so that each starts with its units digit, add
// digit by digit with the carry, then reverse a and b back and the sum into order.
void add_decimal_texts_plain(char *a, char *b, char *sum);
// The same arithmetic walking from the right-hand ends, without reversing, eight digits at a
// step wherever eight characters of each operand are digits.
void add_decimal_texts_fast(char *a, char *b, char *sum);
// For operands of digits only: writes the digits of a + b to out from the most significant
// down as it adds them, a block at a time, holding neither a copy of the operands nor the
// sum. Returns false if writing failed.
bool write_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                        std::FILE *out);
