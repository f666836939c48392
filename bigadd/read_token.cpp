#include "read_token.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

// The C locale's white space, fixed here so that no locale can change what ends a token.
bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The end of the run of token characters that starts at p, at most at end. White space is
// all at or below ' ', so words of eight bytes none of which is are passed at one step: it
// makes scanning a long token several times faster than a test of every byte.
const char *token_end(const char *p, const char *end)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            // The high bit of a byte below 0x21 is set here (and maybe that of one above it).
            if (((word - 0x21 * ones) & ~word & 0x80 * ones) == 0) {
                p += 8;
                continue;
            }
        }
        if (is_white_space(*p)) {
            return p;
        }
        ++p;
    }
    return p;
}

// Refills in's block once it is used up. Returns false on a read error.
bool fill(input &in)
{
    if (in.next < in.end || in.at_end) {
        return true;
    }
    for (;;) {
#ifdef _WIN32
        const int count = _read(in.fd, in.block, static_cast<unsigned>(sizeof in.block));
#else
        const ssize_t count = read(in.fd, in.block, sizeof in.block);
#endif
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        in.next = 0;
        in.end = static_cast<std::size_t>(count);
        in.at_end = count == 0;
        return true;
    }
}

// Makes room in token for more characters and the terminator.
void reserve(text_buffer &token, std::size_t more)
{
    const std::size_t needed = token.size + more + 1;
    if (needed <= token.capacity) {
        return;
    }
    std::size_t capacity = token.capacity == 0 ? 64 : token.capacity;
    while (capacity < needed) {
        capacity *= 2;
    }
    void *grown = std::realloc(token.data, capacity);
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    token.data = static_cast<char *>(grown);
    token.capacity = capacity;
}

} // namespace

bool read_token(input &in, text_buffer &token)
{
    token.size = 0;
    reserve(token, 0);
    token.data[0] = '\0';

    // Leading white space.
    for (;;) {
        if (!fill(in)) {
            return false;
        }
        if (in.at_end) {
            return true;
        }
        while (in.next < in.end && is_white_space(in.block[in.next])) {
            ++in.next;
        }
        if (in.next < in.end) {
            break;
        }
    }
    // The token, a block's worth at a time.
    for (;;) {
        const auto stop =
            static_cast<std::size_t>(token_end(in.block + in.next, in.block + in.end) - in.block);
        const std::size_t count = stop - in.next;
        reserve(token, count);
        std::memcpy(token.data + token.size, in.block + in.next, count);
        token.size += count;
        token.data[token.size] = '\0';
        in.next = stop;
        if (in.next < in.end) {
            return true; // ended by white space, which stays unread
        }
        if (!fill(in)) {
            return false;
        }
        if (in.at_end) {
            return true;
        }
    }
}
