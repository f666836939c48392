// Reading an operand as a digit array, the token read the way scanf's "%s" conversion reads
// a string, in large blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A digit array in malloc'd memory: element k holds the digit of weight 10 to the power k.
// Growing a large block with realloc remaps its pages instead of copying them (glibc), so
// a long operand costs neither a copy per doubling nor twice its size in memory.
struct digit_buffer {
    std::int32_t *data = nullptr;
    std::size_t size = 0; // the digit count
    std::size_t capacity = 0;

    digit_buffer() = default;
    digit_buffer(const digit_buffer &) = delete;
    digit_buffer &operator=(const digit_buffer &) = delete;
    ~digit_buffer() { std::free(data); }
};

// A file descriptor read a block at a time. A read takes whatever is there, up to a block,
// so it waits only when nothing is, as stdio does; end of input, once seen, is final.
struct input {
    int fd = 0;
    std::size_t next = 0; // first unread byte of block
    std::size_t end = 0;  // end of the bytes read into block
    bool at_end = false;
    char block[1 << 18];
};

enum class reading { ok, not_decimal, failed };

// Skips white space (blank, tab, line feed, vertical tab, form feed, carriage return), then
// reads the characters up to the next white space or the end of input as one token and
// stores their values into digits, the last character's in element 0. The white space that
// ends the token stays unread. End of input before a token leaves digits empty and is no
// error. Gives not_decimal at the first character other than '0' to '9', and failed on a
// read error, with errno telling why. Throws std::bad_alloc when the digits do not fit in
// memory.
reading read_operand(input &in, digit_buffer &digits);

// Makes digits hold count elements, those beyond its digits zero. Throws std::bad_alloc
// when they do not fit in memory.
void extend_with_zeros(digit_buffer &digits, std::size_t count);
