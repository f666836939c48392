// Writing the prompts, which are stored as GBK (code page 936) bytes.
#pragma once

// Writes prompt, flushed, so that it is on the screen before the program waits for input,
// also when standard output is a pipe; into a regular file, where no one waits for it, it is
// only queued in order with the rest, as that file may be standard input too and must not
// be written before the operands are read from it. Files and pipes receive the GBK bytes
// unchanged; a console or terminal that shows another character set may get the same text
// converted to it. Returns false if writing failed, with errno telling why.
bool write_prompt(const char *prompt);
