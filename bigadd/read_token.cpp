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
// long token of digits is scanned twenty to thirty times as fast as by a test of every byte
// in turn (16 to 25 against 0.8 GB/s; bench/decimal_text_benchmark, token_end against
// token_end_plain). A block of digits only, as long operands are made of, needs one test.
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

// Whether the block at bytes holds a byte at or below ' ', as all white space is.
bool any_low(const char *bytes)
{
    sixteen_bytes low = {};
    for (std::size_t i = 0; i < scan_block; i += sizeof(sixteen_bytes)) {
        sixteen_bytes v;
        std::memcpy(&v, bytes + i, sizeof v);
        low |= reinterpret_cast<sixteen_bytes>(v <= ' ');
    }
    return any_set(low);
}

} // namespace

std::size_t token_end_plain(const char *bytes, std::size_t p, std::size_t end, bool &all_digits)
{
    for (; p < end; ++p) {
        if (is_white_space(bytes[p])) {
            return p;
        }
        all_digits = all_digits && is_digit(bytes[p]);
    }
    return p;
}

std::size_t token_end(const char *bytes, std::size_t p, std::size_t end, bool &all_digits)
{
    while (end - p >= scan_block) {
        if (!any_stranger(bytes + p)) {
            p += scan_block;
        } else if (!any_low(bytes + p)) {
            all_digits = false;
            p += scan_block;
        } else {
            // White space somewhere in this block: find it a byte at a time.
            const std::size_t stop = token_end_plain(bytes, p, p + scan_block, all_digits);
            if (stop < p + scan_block) {
                return stop;
            }
            p = stop;
        }
    }
    return token_end_plain(bytes, p, end, all_digits);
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
        in.next = token_end(in.bytes, in.next, in.size, t.all_digits);
        if (in.next < in.size || in.at_end) {
            break; // ended by white space, which stays unread, or by the end of input
        }
        if (const reading r = fill(in); r != reading::ok) {
            return r;
        }
    }
    t.length = in.next - t.begin;
    return reading::ok;
}
