// Reading operands the way scanf's "%s" conversion reads a string, from standard input held
// as one run of bytes: a regular file mapped whole, or what has been read so far in a buffer
// that grows, so that a token is never copied. Only decimal numbers are taken.
#pragma once

#include <cstddef>

// Standard input. bytes[0, size) is what is mapped or has been read; next is the first byte
// not yet used. Growing the buffer with realloc remaps its pages instead of copying them
// (glibc), so a long input costs neither a copy per doubling nor twice its size in memory.
struct input {
    int fd = 0;
    const char *bytes = nullptr;
    std::size_t size = 0;
    std::size_t next = 0;
    bool at_end = false; // end of input, once seen, is final
    // Where bytes[0] lies in the file, when input is a regular file; else -1.
    long long offset = -1;
    bool mapped = false;
    char *buffer = nullptr; // when reading: bytes, with room for capacity
    std::size_t capacity = 0;

    input() = default;
    input(const input &) = delete;
    input &operator=(const input &) = delete;
    ~input();
};

// An operand: the length digits at bytes[begin] of its input, most significant first.
struct operand {
    std::size_t begin = 0;
    std::size_t length = 0;
};

enum class reading { ok, not_decimal, failed, no_memory };

// Makes in read the descriptor fd from its current offset. A regular file is mapped from
// there to its present end when it can be; anything else, or a file that cannot be mapped,
// is read as it comes. Nothing can fail here: failures show when the input is read. While
// the file is mapped, a fault in reading it (the file was cut) ends the run with a message
// and status 1.
void open_input(input &in, int fd);

// Skips white space (blank, tab, line feed, vertical tab, form feed, carriage return), then
// takes every character up to the next white space or the end of input as the operand's
// token. The white space that ends it stays unread; a read takes whatever is there, so it
// waits only when nothing is. End of input before a token gives an empty operand and is no
// error. Gives not_decimal if a character of the token is not '0' to '9', failed on a read
// error, with errno telling why, and no_memory when the input does not fit.
reading read_operand(input &in, operand &o);

// The first digit of o.
inline const char *digits_of(const input &in, const operand &o)
{
    return in.bytes + o.begin;
}

// Leaves a regular file's offset just after the last operand read, so that the next reader of
// the file gets the rest. (A pipe or terminal cannot be given bytes back; nor, on Windows,
// can a file read in text mode, whose bytes are not the file's own.)
void leave_rest(input &in);
