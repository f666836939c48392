// The token scan: reading tokens the way scanf's "%s" does, 64 bytes at a step.
#include "read_token.hpp"

#include "digits/digit_kernels.hpp"
#include "digits/eight_digits.hpp"

#include <algorithm>

namespace
{

// The C locale's white space, fixed here so that no locale can change what ends a token.
bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Tokens are scanned 64 bytes at a step (digit_scan_block), in vector registers
// (digit_kernels.hpp), as a test of every byte in turn is many times slower (bench/). A block of
// digits only, as long operands are made of, needs one test.
std::size_t digits_end_with(const char *bytes, std::size_t p, std::size_t end,
                            const digit_kernels &kernels)
{
    p += kernels.leading_digit_bytes(bytes + p, end - p);
    return digits_end_plain(bytes, p, end);
}

// Moves p past the bytes that skipped holds for, reading more as it needs. None of the bytes
// from start on is needed, so each is dropped once looked at: however many there are, only
// a read's worth is held.
template <typename test> outcome skip(input &in, std::size_t start, std::size_t &p, test skipped)
{
    for (;;) {
        while (p < in.size() && skipped(*in.at(p))) {
            ++p;
        }
        if (p < in.size() || in.at_end()) {
            return outcome::ok;
        }
        in.drop_from(start);
        p = std::min(p, in.size()); // where the bytes read next go
        if (const outcome o = in.fill(); o != outcome::ok) {
            return o;
        }
    }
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
    return digits_end_with(bytes, p, end, kernels_for_count(end - p));
}

std::size_t for_tests::digits_end(const char *bytes, std::size_t p, std::size_t end, vector_width w)
{
    return digits_end_with(bytes, p, end, kernels_for(w));
}

outcome read_token(input &in, token &t)
{
    t = token{};
    const std::size_t start = in.used();
    std::size_t p = start;
    if (const outcome o = skip(in, start, p, is_white_space); o != outcome::ok) {
        return o;
    }
    // The digits, as far as they have been read at a time.
    t.begin = p;
    for (;;) {
        p += digits_end(in.at(p), 0, in.size() - p);
        if (p < in.size() || in.at_end()) {
            break;
        }
        if (const outcome o = in.fill(); o != outcome::ok) {
            return o;
        }
    }
    t.length = p - t.begin;
    // White space ends the token and stays unread; anything else is no digit.
    t.all_digits = p == in.size() || is_white_space(*in.at(p));
    in.use(p);
    return outcome::ok;
}
