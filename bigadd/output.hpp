// Standard output and standard error: as the platform has them, and the end of a run's output.
#pragma once

#include "input/input.hpp"

// The line end that the program writes: standard output takes bytes as they are.
extern const char line_end[];

// Makes standard output take bytes as they are, a console (where the platform has one) be
// written in blocks, not a byte at a time, and a write past a file-size limit fail as any
// failed write does instead of ending the run by a signal.
void prepare_output();

// Writes line to standard error in one write from the caller's buffer, so that it needs no
// memory of its own.
void write_error_line(const char *line);

// Ends a run that has written all its output: flushes and closes standard output, checking
// each step, and tells a change of in meanwhile, each failure once, through fail. Gives the
// exit status: 0 where all went well, else 1.
int finish_run(input &in);
