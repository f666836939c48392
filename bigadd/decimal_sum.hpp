// The sum of the operands as read, made in the way of adding that suits them, and written.
#pragma once

#include "outcome.hpp"
#include "read_token.hpp"

#include <cstddef>
#include <cstdio>

// The ways of adding, which all give the same bytes:
// - on_copies: both operands of at most 500 characters; copies of them, added by the rule as
//   given, whose reversals cost nothing at that size, and echoed, so that the echo and the
//   sum are of the same bytes;
// - streamed: a longer one, both of digits only; the sum added from the top down as it is
//   written, holding neither copies nor the sum;
// - from_the_right: a longer one, and a character other than a digit in either; added from
//   the right-hand ends into the sum's buffer, the operands read where they lie.
enum class adding { on_copies, streamed, from_the_right };

// The run's sum, ready to be written: a and b as they are echoed and added (on_copies:
// copies of them), and the sum's text where it is not streamed.
struct decimal_sum {
    adding way = adding::on_copies;
    operand_bytes a;
    operand_bytes b;
    char *text = nullptr;
    char *a_copy = nullptr;
    char *b_copy = nullptr;
    // The input's gate, which every block of the run's lines asks; where the bytes are of the
    // program's own memory and have none, own_gate, which what make_sum finds can still shut.
    version_gate *gate = nullptr;
    version_gate own_gate;

    decimal_sum() = default;
    decimal_sum(const decimal_sum &) = delete;
    decimal_sum &operator=(const decimal_sum &) = delete;
    ~decimal_sum();
};

// Makes the sum of tokens a and b of bytes ready, so that a lack of memory shows before
// anything of it is written. Where what it read of an operand no longer holds what the token
// scan found in it, it shuts the gate, so that nothing of the run is written. The bytes must
// stay in place until the sum is written.
outcome make_sum(const input_bytes &bytes, const token &a, const token &b, decimal_sum &sum);

// What makes each block of memory that make_sum holds; std::free takes it back.
using allocation = void *(*)(std::size_t size);

// What tests may call besides the above: production code never calls into for_tests.
namespace for_tests
{
// make_sum, the memory made by allocate: for tests to make each allocation fail in turn.
outcome make_sum(const input_bytes &bytes, const token &a, const token &b, decimal_sum &sum,
                 allocation allocate);
} // namespace for_tests

// Writes the run's lines after the prompts to out: "a:", a and a line end, the same for b,
// then "a+b:", the sum and a line end. An echo cut short gets no line end, which would make
// the operand look whole. The echo is read as the sum is (operand_reader), and each block is
// written only where the gate lets it. Gives write_failed, with the failed write's errno, or
// input_changed.
outcome write_run(const decimal_sum &sum, std::FILE *out);
