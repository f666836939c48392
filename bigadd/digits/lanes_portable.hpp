// The portable width's lanes: a block of 64 bytes in the compiler's 16-byte vector types, on
// any processor.
#pragma once

#include "eight_digits.hpp"

#include <cstring>

// A whole block is tested at once and then added a word at a time without a branch: tested a
// word at a time, the digits were slower (bench/). The compiler's vectors need no target, so
// these operations are plain inline functions. There are no masks: the kernels add the
// block's pairs eight to a word (digit_kernels.cpp).
struct lanes_portable {
    static constexpr unsigned count = 64;
    struct vector {
        sixteen_bytes part[4];
    };

    static vector load(const char *p)
    {
        vector x;
        std::memcpy(x.part, p, sizeof x.part);
        return x;
    }
    static void store(char *p, const vector &a) { std::memcpy(p, a.part, sizeof a.part); }
    static vector splat(char c)
    {
        const sixteen_bytes s = sixteen_bytes{} + static_cast<unsigned char>(c);
        return {{s, s, s, s}};
    }
    static vector add(const vector &a, const vector &b)
    {
        return {{a.part[0] + b.part[0], a.part[1] + b.part[1], a.part[2] + b.part[2],
                 a.part[3] + b.part[3]}};
    }
    static vector sub(const vector &a, const vector &b)
    {
        return {{a.part[0] - b.part[0], a.part[1] - b.part[1], a.part[2] - b.part[2],
                 a.part[3] - b.part[3]}};
    }
    static vector max(const vector &a, const vector &b)
    {
        vector m;
        for (int i = 0; i < 4; ++i) {
            m.part[i] = a.part[i] > b.part[i] ? a.part[i] : b.part[i];
        }
        return m;
    }
    // Whether no lane of a is above n: the largest of each lane's four tells for all.
    static bool none_above(const vector &a, char n)
    {
        const sixteen_bytes top01 = a.part[0] > a.part[1] ? a.part[0] : a.part[1];
        const sixteen_bytes top23 = a.part[2] > a.part[3] ? a.part[2] : a.part[3];
        const sixteen_bytes top = top01 > top23 ? top01 : top23;
        return !any_set(reinterpret_cast<sixteen_bytes>(top > static_cast<unsigned char>(n)));
    }
};
