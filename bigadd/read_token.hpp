// Reading an operand the way scanf's "%s" conversion reads a string, in large blocks.
#pragma once

#include <cstddef>
#include <cstdlib>

// A text in malloc'd memory that grows as it is read; once read_token has stored into it,
// data holds size characters and a terminator. Growing a large block with realloc remaps
// its pages instead of copying them (glibc), so a long operand costs neither a copy per
// doubling nor twice its size in memory.
struct text_buffer {
    char *data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

    text_buffer() = default;
    text_buffer(const text_buffer &) = delete;
    text_buffer &operator=(const text_buffer &) = delete;
    ~text_buffer() { std::free(data); }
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

// Skips white space (blank, tab, line feed, vertical tab, form feed, carriage return), then
// stores every character up to the next white space or the end of input in token. The white
// space that ends the token stays unread, and nothing beyond the block holding it is read.
// End of input before a token leaves token empty and is no error. Returns false on a read
// error, with errno telling why. Throws std::bad_alloc when the token does not fit in memory.
bool read_token(input &in, text_buffer &token);
