// Each lane operation that the kernels use (digits/lanes_WIDTH.hpp), over `width` bytes, at
// the lanes type L, for a test to run at a wide type and a narrower one and compare.
//
// Included once per pair of types, inside a namespace, with LANES_TARGET the wider type's
// target attribute (which holds the narrower one's): no include guard, and the includer
// includes what this uses.

// Where an operation gives a mask, it goes to mask, lane j of the whole at bit j; where it
// gives a yes or no, to mask as 1 or 0. x and y are the operands, bits a mask of width bits.
using lane_operation = void (*)(const char *x, const char *y, std::uint64_t bits, char *out,
                                std::uint64_t &mask);

template <typename L>
LANES_TARGET void add(const char *x, const char *y, std::uint64_t /*bits*/, char *out,
                      std::uint64_t & /*mask*/)
{
    for (unsigned k = 0; k < width; k += L::count) {
        L::store(out + k, L::add(L::load(x + k), L::load(y + k)));
    }
}

template <typename L>
LANES_TARGET void sub(const char *x, const char *y, std::uint64_t /*bits*/, char *out,
                      std::uint64_t & /*mask*/)
{
    for (unsigned k = 0; k < width; k += L::count) {
        L::store(out + k, L::sub(L::load(x + k), L::load(y + k)));
    }
}

template <typename L>
LANES_TARGET void min(const char *x, const char *y, std::uint64_t /*bits*/, char *out,
                      std::uint64_t & /*mask*/)
{
    for (unsigned k = 0; k < width; k += L::count) {
        L::store(out + k, L::min(L::load(x + k), L::load(y + k)));
    }
}

template <typename L>
LANES_TARGET void max(const char *x, const char *y, std::uint64_t /*bits*/, char *out,
                      std::uint64_t & /*mask*/)
{
    for (unsigned k = 0; k < width; k += L::count) {
        L::store(out + k, L::max(L::load(x + k), L::load(y + k)));
    }
}

template <typename L>
LANES_TARGET void splat(const char *x, const char * /*y*/, std::uint64_t /*bits*/, char *out,
                        std::uint64_t & /*mask*/)
{
    for (unsigned k = 0; k < width; k += L::count) {
        L::store(out + k, L::splat(x[0]));
    }
}

// Whether no lane of x is above its lane of y.
template <typename L>
LANES_TARGET void none_above(const char *x, const char *y, std::uint64_t /*bits*/, char * /*out*/,
                             std::uint64_t &mask)
{
    bool none = true;
    for (unsigned k = 0; k < width; k += L::count) {
        none = L::none_above(L::load(x + k), L::load(y + k)) && none;
    }
    mask = none ? 1 : 0;
}

template <typename L>
LANES_TARGET void above(const char *x, const char *y, std::uint64_t /*bits*/, char * /*out*/,
                        std::uint64_t &mask)
{
    mask = 0;
    for (unsigned k = 0; k < width; k += L::count) {
        mask |= L::above(L::load(x + k), L::load(y + k)) << k;
    }
}

// The whole reversed: each part reversed, the parts in the other order.
template <typename L>
LANES_TARGET void reversed(const char *x, const char * /*y*/, std::uint64_t /*bits*/, char *out,
                           std::uint64_t & /*mask*/)
{
    for (unsigned k = 0; k < width; k += L::count) {
        L::store(out + width - L::count - k, L::reversed(L::load(x + k)));
    }
}

// Lane j of the whole takes bit width - 1 - j of bits: a part's lanes take the bits above
// those of the parts to its right.
template <typename L>
LANES_TARGET void plus_carries(const char *x, const char * /*y*/, std::uint64_t bits, char *out,
                               std::uint64_t & /*mask*/)
{
    for (unsigned k = 0; k < width; k += L::count) {
        const L part = L::load(x + k);
        const std::uint64_t low =
            L::count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << L::count) - 1;
        L::store(out + k,
                 L::plus_carries(part, L::reversed(part), (bits >> (width - L::count - k)) & low));
    }
}

// Each operation at the wide type and at the narrow one; small: x and y below 128, as the
// comparisons' operands are in the kernels (0 to 18 against 8 and 9).
struct operation_pair {
    const char *name;
    lane_operation at_wide;
    lane_operation at_narrow;
    bool small;
};

constexpr operation_pair operations[] = {
    {"add", add<wide>, add<narrow>, false},
    {"sub", sub<wide>, sub<narrow>, false},
    {"min", min<wide>, min<narrow>, false},
    {"max", max<wide>, max<narrow>, false},
    {"splat", splat<wide>, splat<narrow>, false},
    {"none_above", none_above<wide>, none_above<narrow>, false},
    {"above", above<wide>, above<narrow>, true},
    {"reversed", reversed<wide>, reversed<narrow>, false},
    {"plus_carries", plus_carries<wide>, plus_carries<narrow>, false},
};
