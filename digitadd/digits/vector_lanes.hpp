// The lane operations alike at every x86 width, written once over the compiler's vector type.
//
// Each x86 width's lanes file (lanes_WIDTH.hpp) includes this inside a namespace of its own,
// with LANES_TARGET its operations' attribute: so these carry the width's target and are
// always inlined into its kernels as its own operations are, and the build runs on any x86.
// There is no include guard, and the includer includes <cstring>.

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
