// The kernels of digit_kernels.hpp written once, against the lanes of a width.
//
// digit_kernels.cpp includes this once per width, inside that width's namespace, with `lanes`
// the width's lanes type (lanes_WIDTH.hpp) and KERNEL its target attribute: every lane
// operation is inlined into loops built for that width, and no call is left in them. So there
// is no include guard, and the includer includes what this uses.

// The portable width's lanes have no masks: they are tested all at once, and their pairs
// become digits eight to a word (eight_digits.hpp).
constexpr bool in_words = std::is_same_v<lanes, lanes_portable>;

// Whether the block of digit_scan_block bytes at p is all '0' to '9': each byte less '0',
// taken unsigned, is at most 9, and the largest of them tells for all.
template <typename L> KERNEL inline bool block_of_digits(const char *p)
{
    const auto zero = L::splat('0');
    auto top = L::sub(L::load(p), zero);
    for (std::size_t i = L::count; i < digit_scan_block; i += L::count) {
        top = L::max(top, L::sub(L::load(p + i), zero));
    }
    return L::none_above(top, 9);
}

// digit_kernels::leading_digit_bytes.
KERNEL inline std::size_t leading_digit_bytes(const char *bytes, std::size_t count)
{
    std::size_t done = 0;
    while (count - done >= digit_scan_block && block_of_digits<lanes>(bytes + done)) {
        done += digit_scan_block;
    }
    return done;
}

// The digits of the pairs s, each lane a digit of a plus one of b (0 to 18), with c carried
// into the rightmost lane; c becomes the carry out of the leftmost. With the lanes' masks
// counted from that end, units first, G the mask of those that make a carry (> 9) and M that
// of those that make one or pass one on (>= 9), the carries into the lanes are
// (M + G + c) ^ M ^ G, as the integer addition carries through a bit set in M alone and out of
// one set in both; its overflow is the carry out. Each digit is then the pair plus its carry,
// less 10 where that reaches 10.
template <typename L>
KERNEL inline typename L::vector digits_of_pairs(typename L::vector s, std::uint64_t &c)
{
    const std::uint64_t g = L::above(s, 9);
    const std::uint64_t m = L::above(s, 8);
    std::uint64_t t = 0;
    if constexpr (L::count < 64) {
        // Masks of 16 and 32 bits added in 64: the carry out is the bit above them.
        t = m + g + c;
        c = t >> L::count;
    } else {
        const bool over = __builtin_add_overflow(m, g, &t);
        const bool over_again = __builtin_add_overflow(t, c, &t);
        c = over || over_again ? 1 : 0;
    }
    const auto d = L::plus_carries(s, t ^ m ^ g);
    return L::add(L::min(d, L::sub(d, L::splat(10))), L::splat('0'));
}

// How far below its loads a step asks for the operands' bytes. The steps go down through
// memory, which the processor's own prefetching follows less well than a climb: asked for so,
// a held digitadd at 10^8 digits takes 0.92 of the time at AVX-512 and 0.90 at AVX2.
constexpr std::size_t fetch_ahead = 4096;

// The steps of a whole register at a time, from the right-hand end, while they hold digits.
template <bool with_b>
KERNEL inline std::size_t add_register_steps(const char *a, const char *b, std::size_t count,
                                             int &carry, char *out)
{
    const auto zero = lanes::splat('0');
    auto c = static_cast<std::uint64_t>(carry);
    std::size_t left = count;
    while (left >= lanes::count) {
        const std::size_t at = left - lanes::count;
        if (at >= fetch_ahead) {
            __builtin_prefetch(a + at - fetch_ahead);
            if constexpr (with_b) {
                __builtin_prefetch(b + at - fetch_ahead);
            }
        }
        const auto xa = lanes::sub(lanes::load(a + at), zero);
        const auto xb = with_b ? lanes::sub(lanes::load(b + at), zero) : lanes::splat(0);
        if (!lanes::none_above(lanes::max(xa, xb), 9)) {
            break;
        }
        if constexpr (in_words) {
            char pairs[lanes::count];
            lanes::store(pairs, lanes::add(xa, xb));
            digits_of_pairs_in_words(pairs, lanes::count, c, out + at);
        } else {
            lanes::store(out + at, digits_of_pairs<lanes>(lanes::add(xa, xb), c));
        }
        left = at;
    }
    carry = static_cast<int>(c);
    return count - left;
}

// digit_kernels::add_digit_steps: the width's registers, then eight digits at a step below
// the last whole register.
KERNEL inline std::size_t add_digit_steps(const char *a, const char *b, std::size_t count,
                                          int &carry, char *out)
{
    if (b == nullptr) {
        const std::size_t done = add_register_steps<false>(a, nullptr, count, carry, out);
        return done + add_eight_digit_steps<false>(a, nullptr, count - done, carry, out);
    }
    const std::size_t done = add_register_steps<true>(a, b, count, carry, out);
    return done + add_eight_digit_steps<true>(a, b, count - done, carry, out);
}
