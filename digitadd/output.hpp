// Standard output and standard error as the platform has them.
#pragma once

// Makes standard output take bytes as they are, a console (where the platform has one) be
// written in blocks, not a byte at a time, and a write past a file-size limit fail as any
// failed write does instead of ending the run by a signal.
void prepare_output();

// Writes line to standard error in one write from the caller's buffer, so that it needs no
// memory of its own.
void write_error_line(const char *line);
