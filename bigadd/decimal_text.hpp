// Addition of non-negative integers held as decimal texts: zero-terminated strings of
// digit characters, most significant first. The caller owns every buffer.
#pragma once

// Reverses text in place; the terminator stays where it is.
void reverse_text(char *text);

// Writes the decimal text of a + b into sum, which must have room for one character more
// than the longer operand, plus the terminator; characters after the terminator are left as
// they were. a and b read as before when it returns. Each character counts as its code taken
// as a signed 8-bit value, so characters other than digits give a defined, if odd, result.
void add_decimal_texts(char *a, char *b, char *sum);

// The two ways that add_decimal_texts works, which give the same bytes on every input;
// exposed so that tests can compare them.
// The rule as done on paper: reverse a and b so that each starts with its units digit, add
// digit by digit with the carry, then reverse a and b back and the sum into order.
void add_decimal_texts_plain(char *a, char *b, char *sum);
// The same arithmetic walking from the right-hand ends, without reversing, eight digits at a
// step wherever eight characters of each operand are digits.
void add_decimal_texts_fast(char *a, char *b, char *sum);
