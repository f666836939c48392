// Reading an operand the way scanf's "%s" conversion reads a string.
#pragma once

#include <cstdio>
#include <string>

// Skips white space (blank, tab, line feed, vertical tab, form feed, carriage return), then
// stores every character up to the next white space or the end of input in token. The white
// space that ends the token is put back, so nothing beyond it is consumed or waited for.
// End of input before a token leaves token empty and is no error. Returns false on a read
// error, with errno telling why. Throws std::bad_alloc when the token does not fit in memory.
bool read_token(std::FILE *in, std::string &token);
