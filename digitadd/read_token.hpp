// Reading tokens as scanf's "%s" does, from the input held as one run of bytes; digits only.
#pragma once

#include "digits/vector_width.hpp"
#include "input/input.hpp"
#include "outcome.hpp"

#include <cstddef>

// A token: length digits at offset begin of its input's bytes, most significant first, not
// terminated. all_digits is false where the token is not a decimal number: then length ends
// at its first character that is not '0' to '9', and nothing after it has been read.
struct token {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool all_digits = true;
};

// Skips white space (blank, tab, line feed, vertical tab, form feed, carriage return), then
// takes the digits from there up to the first byte that is not a digit or the end of input
// as the token. The byte that ends it stays unread; where it is not white space, all_digits
// is false. A read takes whatever is there, so it waits only when nothing is. End of input
// before a token gives an empty token and is no error. The white space skipped is not held.
// Gives read_failed, with the failed read's errno, and no_memory when the input does not fit.
outcome read_token(input &in, token &t);

// The end of the run of digits from bytes[p], at most end: the first byte that is not a
// digit. Only the bytes' values are looked at, never used to index or to count, so bytes
// that change under a mapping cannot make the scan unsafe. The kernels are those
// kernels_for_count gives for the bytes given, end - p, as the run's length is not known yet:
// a short token before much text takes the wide ones.
std::size_t digits_end(const char *bytes, std::size_t p, std::size_t end);

// The same a byte at a time: the plain rule that digits_end must equal, and takes where few
// bytes are left.
std::size_t digits_end_plain(const char *bytes, std::size_t p, std::size_t end);

// What tests, fuzz targets and benchmarks may call besides the above; the program never
// calls into for_tests.
namespace for_tests
{
// digits_end with the kernels of width w (kernels_for: a width the processor lacks gives a
// narrower one): for tests to run every width.
std::size_t digits_end(const char *bytes, std::size_t p, std::size_t end, vector_width w);
} // namespace for_tests
