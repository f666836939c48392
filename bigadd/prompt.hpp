// Writing the prompts, which are stored as GBK (code page 936) bytes.
#pragma once

// Writes prompt, flushed, so that it is on the screen before the program waits for input,
// also when standard output is a pipe. Files and pipes receive the GBK bytes unchanged; a
// console or terminal that shows another character set may get the same text converted to
// it. Returns false if writing failed, with errno telling why.
bool write_prompt(const char *prompt);
