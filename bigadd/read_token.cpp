// The token scan: reading tokens the way scanf's "%s" does, 64 bytes at a step.
#include "read_token.hpp"

#include "digits/digit_kernels.hpp"
#include "digits/eight_digits.hpp"

#include <algorithm>
#include <cstring>

namespace
{

// The C locale's white space, fixed here so that no locale can change what ends a token.
bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Tokens are scanned 64 bytes at a step, in vector registers (digit_kernels.hpp), as a test of
// every byte in turn is many times slower (bench/). A block of digits only, as long operands
// are made of, needs one test.
constexpr std::size_t scan_block = digit_scan_block;

// Whether the block at bytes holds a byte at or below ' ', as all white space and the zero
// byte are: sixteen at a time in the compiler's vector types.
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

// text_end with the kernels given.
std::size_t text_end_with(const char *bytes, std::size_t p, std::size_t end, bool &all_digits,
                          const digit_kernels &kernels)
{
    for (;;) {
        p += kernels.leading_digit_bytes(bytes + p, end - p);
        if (end - p < scan_block) {
            break;
        }
        // The block at p holds a byte that is no digit.
        if (!any_low(bytes + p)) {
            all_digits = false;
            p += scan_block;
        } else {
            // White space or a zero byte somewhere in this block: find it a byte at a time.
            const std::size_t stop = text_end_plain(bytes, p, p + scan_block, all_digits);
            if (stop < p + scan_block) {
                return stop;
            }
            p = stop;
        }
    }
    return text_end_plain(bytes, p, end, all_digits);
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

std::size_t text_end_plain(const char *bytes, std::size_t p, std::size_t end, bool &all_digits)
{
    for (; p < end; ++p) {
        if (is_white_space(bytes[p]) || bytes[p] == '\0') {
            return p;
        }
        all_digits = all_digits && is_digit(bytes[p]);
    }
    return p;
}

std::size_t text_end(const char *bytes, std::size_t p, std::size_t end, bool &all_digits)
{
    return text_end_with(bytes, p, end, all_digits, kernels_for_count(end - p));
}

std::size_t for_tests::text_end(const char *bytes, std::size_t p, std::size_t end, bool &all_digits,
                                vector_width w)
{
    return text_end_with(bytes, p, end, all_digits, kernels_for(w));
}

outcome read_token(input &in, token &t)
{
    t = token{};
    const std::size_t start = in.used();
    std::size_t p = start;
    if (const outcome o = skip(in, start, p, is_white_space); o != outcome::ok) {
        return o;
    }
    // The text, as far as it has been read at a time.
    t.begin = p;
    for (;;) {
        p += text_end(in.at(p), 0, in.size() - p, t.all_digits);
        if (p < in.size() || in.at_end()) {
            break;
        }
        if (const outcome o = in.fill(); o != outcome::ok) {
            return o;
        }
    }
    t.length = p - t.begin;
    // The rest of a token after its first zero byte.
    if (p < in.size() && *in.at(p) == '\0') {
        t.all_digits = false;
        const auto in_token = [](char c) { return !is_white_space(c); };
        if (const outcome o = skip(in, p, p, in_token); o != outcome::ok) {
            return o;
        }
    }
    in.use(p); // the white space that ended the token stays unread
    return outcome::ok;
}
