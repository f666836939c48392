// Reading tokens as scanf's "%s" does, from the input held as one run of bytes.
#pragma once

#include "digits/vector_width.hpp"
#include "input/input.hpp"
#include "outcome.hpp"

#include <cstddef>

// A token's text: length characters at offset begin of its input's bytes, not terminated,
// up to the token's first zero byte if it holds one, where a terminated string would end.
// all_digits tells whether each of them is '0' to '9', as the adders choose their way by it.
struct token {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool all_digits = true;
};

// Skips white space (blank, tab, line feed, vertical tab, form feed, carriage return), then
// takes every character up to the next white space or the end of input as the token. The
// white space that ends it stays unread; a read takes whatever is there, so it waits only
// when nothing is. End of input before a token gives an empty token and is no error. The
// white space skipped and the bytes of a token after its first zero byte are not held.
// Gives read_failed, with the failed read's errno, and no_memory when the input does not fit.
outcome read_token(input &in, token &t);

// The end of a token's text from bytes[p], at most end: its first white space or zero byte.
// Clears all_digits if a character before it is not a digit. Only the bytes' values are
// looked at, never used to index or to count, so bytes that change under a mapping cannot
// make the scan unsafe. The kernels are those kernels_for_count gives for the bytes given,
// end - p, as the token's length is not known yet: a short token before much text takes the
// wide ones.
std::size_t text_end(const char *bytes, std::size_t p, std::size_t end, bool &all_digits);

// The same a byte at a time: the plain rule that text_end must equal, and takes where few
// bytes are left.
std::size_t text_end_plain(const char *bytes, std::size_t p, std::size_t end, bool &all_digits);

// What tests, fuzz targets and benchmarks may call besides the above; the program never
// calls into for_tests.
namespace for_tests
{
// text_end with the kernels of width w (kernels_for: a width the processor lacks gives a
// narrower one): for tests to run every width.
std::size_t text_end(const char *bytes, std::size_t p, std::size_t end, bool &all_digits,
                     vector_width w);
} // namespace for_tests
