// The sum of the operands as read, made in the way of adding that suits them, and written.
#pragma once

#include "outcome.hpp"
#include "read_token.hpp"

#include <cstddef>
#include <cstdio>
#include <span>

// The ways of adding, which all give the same bytes:
// - plain: both operands of at most 500 characters; copies of them, added by the rule as
//   given, whose reversals cost nothing at that size, and echoed, so that the echo and the
//   sum are of the same bytes;
// - streamed: a longer one, both of digits only; the sum added from the top down as it is
//   written, holding neither copies nor the sum;
// - from_the_right: a longer one, and a character other than a digit in either; added from
//   the right-hand ends into the sum's buffer, the operands read where they lie.
enum class adding { plain, streamed, from_the_right };

// The run's sum, ready to be written: the texts of a and b as they are echoed and added,
// the check values the token scan found for them, and the sum's text where it is not
// streamed.
struct decimal_sum {
    adding way = adding::plain;
    const char *a = nullptr;
    std::size_t la = 0;
    const char *b = nullptr;
    std::size_t lb = 0;
    check_value check_a;
    check_value check_b;
    char *text = nullptr;
    char *a_copy = nullptr;
    char *b_copy = nullptr;

    decimal_sum() = default;
    decimal_sum(const decimal_sum &) = delete;
    decimal_sum &operator=(const decimal_sum &) = delete;
    ~decimal_sum();
};

// Makes the sum of tokens a and b of bytes ready, so that a lack of memory shows before
// anything of it is written. Gives input_changed where a copy of an operand, or what the sum
// from the right read of it, no longer holds what the token scan found in it: other digits,
// or another check value. The bytes must stay in place until the sum is written.
outcome make_sum(std::span<const char> bytes, const token &a, const token &b, decimal_sum &sum);

// What makes each block of memory that make_sum holds; std::free takes it back.
using allocation = void *(*)(std::size_t size);

// The same, the memory made by allocate: for tests to make each allocation fail in turn.
outcome make_sum(std::span<const char> bytes, const token &a, const token &b, decimal_sum &sum,
                 allocation allocate);

// Writes the run's lines after the prompts to out: "a:", a and a line end, the same for b,
// then "a+b:", the sum and a line end. An echo cut short gets no line end, which would make
// the operand look whole. Where the sum was made from the right before the echo, each
// operand is copied a block at a time and each block folded as it is written, so that what
// was echoed is compared with what the token scan saw; where the sum is streamed, the echo is
// written from where the operands lie and the sum, which reads every byte of them after it,
// compares what it adds. Gives write_failed, with the failed write's errno, or
// input_changed, once the run's lines are written.
outcome write_run(const decimal_sum &sum, std::FILE *out);
