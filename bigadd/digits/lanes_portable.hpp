// The portable width's lanes: a block of 64 bytes, tested in the compiler's 16-byte vector
// types and added eight digits to a 64-bit word, on any processor.
#pragma once

#include "eight_digits.hpp"

#include <cstdint>
#include <cstring>

// A whole block is tested at once and then added a word at a time without a branch: tested a
// word at a time, the digits were slower (bench/). The compiler's vectors need no target, so
// these operations are plain inline functions.
struct lanes_portable {
    static constexpr unsigned count = 64;
    static constexpr bool adds_in_words = true;
    sixteen_bytes part[4];

    static lanes_portable load(const char *p)
    {
        lanes_portable x;
        std::memcpy(x.part, p, sizeof x.part);
        return x;
    }
    static void store(char *p, const lanes_portable &x) { std::memcpy(p, x.part, sizeof x.part); }
    static lanes_portable splat(char c)
    {
        const sixteen_bytes s = sixteen_bytes{} + static_cast<unsigned char>(c);
        return {{s, s, s, s}};
    }
    static lanes_portable add(const lanes_portable &x, const lanes_portable &y)
    {
        return {{x.part[0] + y.part[0], x.part[1] + y.part[1], x.part[2] + y.part[2],
                 x.part[3] + y.part[3]}};
    }
    static lanes_portable sub(const lanes_portable &x, const lanes_portable &y)
    {
        return {{x.part[0] - y.part[0], x.part[1] - y.part[1], x.part[2] - y.part[2],
                 x.part[3] - y.part[3]}};
    }
    static lanes_portable max(const lanes_portable &x, const lanes_portable &y)
    {
        lanes_portable m;
        for (int i = 0; i < 4; ++i) {
            m.part[i] = x.part[i] > y.part[i] ? x.part[i] : y.part[i];
        }
        return m;
    }
    // Whether no lane of x is above the first lane of n.
    static bool none_above(const lanes_portable &x, const lanes_portable &n)
    {
        const sixteen_bytes top01 = x.part[0] > x.part[1] ? x.part[0] : x.part[1];
        const sixteen_bytes top23 = x.part[2] > x.part[3] ? x.part[2] : x.part[3];
        const sixteen_bytes top = top01 > top23 ? top01 : top23;
        return !any_set(reinterpret_cast<sixteen_bytes>(top > n.part[0]));
    }
    // The digits of the pairs s (each lane a digit of a plus one of b, 0 to 18) with c carried
    // into the rightmost lane, eight lanes to a word from the right; c becomes the carry out
    // of the leftmost.
    static lanes_portable digits_in_words(const lanes_portable &s, std::uint64_t &c)
    {
        char bytes[sizeof s.part];
        std::memcpy(bytes, s.part, sizeof bytes);
        for (std::size_t i = sizeof bytes; i > 0; i -= 8) {
            store_units_low(bytes + i - 8, digits_of_eight_pairs(load_units_low(bytes + i - 8), c));
        }
        return load(bytes);
    }
};
