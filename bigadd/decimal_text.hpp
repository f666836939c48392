// Addition of non-negative integers held as decimal texts: zero-terminated strings of
// digit characters, most significant first. The caller owns every buffer.
#pragma once

// Reverses text in place; the terminator stays where it is.
void reverse_text(char *text);

// Writes the decimal text of a + b into sum, which must have room for one character more
// than the longer operand, plus the terminator. a and b are reversed while the digits are
// added and read as before when it returns. Each character counts as its code taken as a
// signed 8-bit value, so characters other than digits give a defined, if odd, result.
void add_decimal_texts(char *a, char *b, char *sum);
