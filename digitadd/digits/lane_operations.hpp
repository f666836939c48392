// Each lane operation of a width's lanes (digits/lanes_WIDTH.hpp) over one vector of them, on
// bytes in and out, for a test to compare with the scalar rule of the same name.
//
// Included once per width, inside a namespace of its own, with LANES_TARGET the width's target
// attribute: no include guard, and the includer includes what this uses (named_operation
// among it). Where an operation gives a mask, it goes to mask, bit j for the lane j from the
// right-hand end, as the lanes give it; where it gives a yes or no, to mask as 1 or 0. a and b
// are the operands, bits a mask of the lanes counted as the same; b's first lane is the bound
// of above and none_above.

template <typename L>
LANES_TARGET void load_store(const char *a, const char * /*b*/, std::uint64_t /*bits*/, char *out,
                             std::uint64_t & /*mask*/)
{
    L::store(out, L::load(a));
}

template <typename L>
LANES_TARGET void splat(const char *a, const char * /*b*/, std::uint64_t /*bits*/, char *out,
                        std::uint64_t & /*mask*/)
{
    L::store(out, L::splat(a[0]));
}

template <typename L>
LANES_TARGET void add(const char *a, const char *b, std::uint64_t /*bits*/, char *out,
                      std::uint64_t & /*mask*/)
{
    L::store(out, L::add(L::load(a), L::load(b)));
}

template <typename L>
LANES_TARGET void sub(const char *a, const char *b, std::uint64_t /*bits*/, char *out,
                      std::uint64_t & /*mask*/)
{
    L::store(out, L::sub(L::load(a), L::load(b)));
}

template <typename L>
LANES_TARGET void min(const char *a, const char *b, std::uint64_t /*bits*/, char *out,
                      std::uint64_t & /*mask*/)
{
    L::store(out, L::min(L::load(a), L::load(b)));
}

template <typename L>
LANES_TARGET void max(const char *a, const char *b, std::uint64_t /*bits*/, char *out,
                      std::uint64_t & /*mask*/)
{
    L::store(out, L::max(L::load(a), L::load(b)));
}

template <typename L>
LANES_TARGET void above(const char *a, const char *b, std::uint64_t /*bits*/, char * /*out*/,
                        std::uint64_t &mask)
{
    mask = L::above(L::load(a), b[0]);
}

template <typename L>
LANES_TARGET void reversed(const char *a, const char * /*b*/, std::uint64_t /*bits*/, char *out,
                           std::uint64_t & /*mask*/)
{
    L::store(out, L::reversed(L::load(a)));
}

template <typename L>
LANES_TARGET void plus_carries(const char *a, const char * /*b*/, std::uint64_t bits, char *out,
                               std::uint64_t & /*mask*/)
{
    L::store(out, L::plus_carries(L::load(a), bits));
}

template <typename L>
LANES_TARGET void none_above(const char *a, const char *b, std::uint64_t /*bits*/, char * /*out*/,
                             std::uint64_t &mask)
{
    mask = L::none_above(L::load(a), b[0]) ? 1 : 0;
}

// The operations every width's lanes have.
template <typename L> std::vector<named_operation> alike_operations()
{
    return {{"load_store", load_store<L>},
            {"splat", splat<L>},
            {"add", add<L>},
            {"sub", sub<L>},
            {"max", max<L>},
            {"none_above", none_above<L>}};
}

// Those the portable width has not got: the x86 widths', whose comparisons give masks.
template <typename L> std::vector<named_operation> mask_operations()
{
    return {{"min", min<L>},
            {"above", above<L>},
            {"reversed", reversed<L>},
            {"plus_carries", plus_carries<L>}};
}
