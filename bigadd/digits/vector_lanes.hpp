// The lane operations written once for the x86 widths, over the compiler's vector type.
//
// Each x86 width's lanes file (lanes_WIDTH.hpp) includes this inside a namespace of its own,
// with LANES_TARGET its operations' attribute: so these carry the width's target and are
// always inlined into its kernels as its own operations are, and the build runs on any x86.
// There is no include guard, and the includer includes <cstdint>, <cstring> and <immintrin.h>.

// Lanes of n bytes, each taken unsigned; x86 widths add to this what they do their own way.
template <unsigned n> struct vector_lanes {
    static constexpr unsigned count = n;
    // (A typedef: g++ 12 drops a vector_size that hangs on n from a using alias.)
    typedef unsigned char vector __attribute__((vector_size(n))); // NOLINT(modernize-use-using)

    LANES_TARGET static vector load(const char *p)
    {
        vector x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }
    LANES_TARGET static void store(char *p, vector x) { std::memcpy(p, &x, sizeof x); }
    LANES_TARGET static vector splat(char c) { return vector{} + static_cast<unsigned char>(c); }
    LANES_TARGET static vector add(vector a, vector b) { return a + b; }
    LANES_TARGET static vector sub(vector a, vector b) { return a - b; }
    LANES_TARGET static vector min(vector a, vector b) { return a < b ? a : b; }
    LANES_TARGET static vector max(vector a, vector b) { return a > b ? a : b; }
};

// The comparisons of the widths whose comparisons give lanes, not masks, SSE2 and AVX2 (n 16
// and 32), by the lanes' high bits, as these compare signed bytes only: a saturating add of
// 127 - bound takes just the lanes above bound to 128 or more, as a saturating subtraction of
// bound - 127 does where bound is 128 or more, one instruction as a signed comparison is. The
// instructions are those of the width's size; the width adds above, which takes its lanes in
// the other order.
template <unsigned n> struct lanes_compared_by_high_bits : vector_lanes<n> {
    using vector = typename vector_lanes<n>::vector;

    // The lanes of a above bound, as those whose high bit is set.
    LANES_TARGET static vector high_where_above(vector a, char bound)
    {
        const auto u = static_cast<unsigned char>(bound);
        const auto up = static_cast<char>(127 - u);
        const auto down = static_cast<char>(u - 127);
        if constexpr (n == 16) {
            const auto x = reinterpret_cast<__m128i>(a);
            return reinterpret_cast<vector>(u < 128 ? _mm_adds_epu8(x, _mm_set1_epi8(up))
                                                    : _mm_subs_epu8(x, _mm_set1_epi8(down)));
        } else {
            const auto x = reinterpret_cast<__m256i>(a);
            return reinterpret_cast<vector>(u < 128 ? _mm256_adds_epu8(x, _mm256_set1_epi8(up))
                                                    : _mm256_subs_epu8(x, _mm256_set1_epi8(down)));
        }
    }
    // The lanes' high bits, bit j for lane j.
    LANES_TARGET static std::uint64_t high_bits(vector a)
    {
        if constexpr (n == 16) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(a)));
        } else {
            return static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(a)));
        }
    }
    // Whether no lane of a is above bound.
    LANES_TARGET static bool none_above(vector a, char bound)
    {
        return high_bits(high_where_above(a, bound)) == 0;
    }
};
