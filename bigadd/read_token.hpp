// Reading tokens as scanf's "%s" does, from the input held as one run of bytes.
#pragma once

#include "input.hpp"

#include <cstddef>

// A token: length characters at offset begin of its input's bytes, not terminated.
// all_digits tells whether each of them is '0' to '9', so that the adder need not look again.
struct token {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool all_digits = true;
};

// Skips white space (blank, tab, line feed, vertical tab, form feed, carriage return), then
// takes every character up to the next white space or the end of input as the token. The
// white space that ends it stays unread; a read takes whatever is there, so it waits only
// when nothing is. End of input before a token gives an empty token and is no error. Gives
// failed on a read error, with errno telling why, and no_memory when the input does not fit.
reading read_token(input &in, token &t);

// The end of the run of token characters from bytes[p], at most end; clears all_digits if
// one of them is not a digit. Only the bytes' values are looked at, never used to index or
// to count, so bytes that change under a mapping cannot make the scan unsafe.
std::size_t token_end(const char *bytes, std::size_t p, std::size_t end, bool &all_digits);

// The same a byte at a time: the plain rule that token_end must equal, for tests.
std::size_t token_end_plain(const char *bytes, std::size_t p, std::size_t end, bool &all_digits);
