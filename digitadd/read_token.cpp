// The token scan: reading tokens the way scanf's "%s" does, 64 bytes at a step.
#include "read_token.hpp"

#include "eight_digits.hpp"

#include <cstdint>
#include <cstring>

namespace
{

// The C locale's white space, fixed here so that no locale can change what ends a token.
bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Tokens are scanned 64 bytes at a step, 16 at a time with the compiler's vector types: a
// long token of digits is scanned fifteen to twenty-five times as fast as by a test of every
// byte in turn (15 to 29 against 1 GB/s; bench/digit_array_benchmark, digits_end against
// digits_end_plain).
constexpr std::size_t scan_block = 64;

// Whether the block at bytes holds a byte that is not a digit.
bool any_stranger(const char *bytes)
{
    sixteen_bytes stranger = {};
    for (std::size_t i = 0; i < scan_block; i += sizeof(sixteen_bytes)) {
        sixteen_bytes v;
        std::memcpy(&v, bytes + i, sizeof v);
        add_strangers(stranger, v);
    }
    return any_set(stranger);
}

} // namespace

std::size_t digits_end_plain(const char *bytes, std::size_t p, std::size_t end)
{
    while (p < end && is_digit(bytes[p])) {
        ++p;
    }
    return p;
}

std::size_t digits_end(const char *bytes, std::size_t p, std::size_t end)
{
    while (end - p >= scan_block && !any_stranger(bytes + p)) {
        p += scan_block;
    }
    return digits_end_plain(bytes, p, end);
}

reading read_token(input &in, token &t)
{
    t = token{};
    // Leading white space.
    for (;;) {
        while (in.next < in.size && is_white_space(in.bytes[in.next])) {
            ++in.next;
        }
        if (in.next < in.size || in.at_end) {
            break;
        }
        if (const reading r = fill(in); r != reading::ok) {
            return r;
        }
    }
    // The token, as far as it has been read at a time.
    t.begin = in.next;
    for (;;) {
        in.next = digits_end(in.bytes, in.next, in.size);
        if (in.next < in.size) {
            // White space ends the token and stays unread; anything else is no digit.
            if (!is_white_space(in.bytes[in.next])) {
                return reading::not_decimal;
            }
            break;
        }
        if (in.at_end) {
            break;
        }
        if (const reading r = fill(in); r != reading::ok) {
            return r;
        }
    }
    t.length = in.next - t.begin;
    return reading::ok;
}
