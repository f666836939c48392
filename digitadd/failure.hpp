// The one way a run fails: a line on standard error naming the program, and status 1.
#pragma once

#include "input/input.hpp"
#include "outcome.hpp"

// The line told when standard input changed while it was read; also what the input's fault
// handler writes.
extern const char input_changed_line[];

// Writes the line for o, with the cause that its error (errno of the failing call) tells, or
// none where it is 0, and gives the exit status 1. Where what was read of in is no longer one
// version (its gate, asked as at the end), that is told instead, as it explains whatever else
// went wrong.
int fail(input &in, outcome o);
