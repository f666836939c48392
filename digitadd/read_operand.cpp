#include "read_operand.hpp"

#include <algorithm>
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

// Stores the values of count characters into digits; returns false if any of them is not
// '0' to '9'. Testing all of them before deciding, instead of stopping at the first
// stranger, lets the compiler convert many characters at a step.
bool store_digits(const char *text, std::size_t count, std::int32_t *digits)
{
    unsigned char highest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<unsigned char>(text[i] - '0'); // below '0' wraps high
        highest = std::max(highest, value);
        digits[i] = value;
    }
    return highest <= 9;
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

void reserve(digit_buffer &digits, std::size_t count)
{
    if (count <= digits.capacity) {
        return;
    }
    std::size_t capacity = digits.capacity == 0 ? 64 : digits.capacity;
    while (capacity < count) {
        capacity *= 2;
    }
    if (capacity > SIZE_MAX / sizeof(std::int32_t)) {
        throw std::bad_alloc();
    }
    void *grown = std::realloc(digits.data, capacity * sizeof(std::int32_t));
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    digits.data = static_cast<std::int32_t *>(grown);
    digits.capacity = capacity;
}

} // namespace

reading read_operand(input &in, digit_buffer &digits)
{
    digits.size = 0;
    // Leading white space.
    for (;;) {
        if (!fill(in)) {
            return reading::failed;
        }
        if (in.at_end) {
            return reading::ok;
        }
        while (in.next < in.end && is_white_space(in.block[in.next])) {
            ++in.next;
        }
        if (in.next < in.end) {
            break;
        }
    }
    // The token, a block's worth at a time, stored most significant digit first.
    for (;;) {
        const auto stop =
            static_cast<std::size_t>(token_end(in.block + in.next, in.block + in.end) - in.block);
        const std::size_t count = stop - in.next;
        reserve(digits, digits.size + count);
        if (!store_digits(in.block + in.next, count, digits.data + digits.size)) {
            return reading::not_decimal;
        }
        digits.size += count;
        in.next = stop;
        if (in.next < in.end) {
            break; // ended by white space, which stays unread
        }
        if (!fill(in)) {
            return reading::failed;
        }
        if (in.at_end) {
            break;
        }
    }
    // The units digit into element 0.
    std::reverse(digits.data, digits.data + digits.size);
    return reading::ok;
}

void extend_with_zeros(digit_buffer &digits, std::size_t count)
{
    reserve(digits, count);
    if (count > digits.size) {
        std::fill(digits.data + digits.size, digits.data + count, 0);
    }
}
