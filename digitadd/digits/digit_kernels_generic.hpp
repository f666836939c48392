// The kernels of digit_kernels.hpp written once, against the lanes of a width.
//
// digit_kernels.cpp includes this once per width, inside that width's namespace, with `lanes`
// the width's lanes type (lanes_WIDTH.hpp) and KERNEL its target attribute: every lane
// operation is inlined into loops built for that width, and no call is left in them. So there
// is no include guard, and the includer includes what this uses.

// Whether the block of digit_scan_block bytes at p is all '0' to '9': each byte less '0',
// taken unsigned, is at most 9, and the largest of them tells for all.
template <typename L> KERNEL inline bool block_of_digits(const char *p)
{
    const L zero = L::splat('0');
    L top = L::sub(L::load(p), zero);
    for (std::size_t i = L::count; i < digit_scan_block; i += L::count) {
        top = L::max(top, L::sub(L::load(p + i), zero));
    }
    return L::none_above(top, L::splat(9));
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
// into the rightmost lane; c becomes the carry out of the leftmost. With the lanes put units
// first, G the mask of those that make a carry (> 9) and M that of those that make one or pass
// one on (>= 9), the carries into the lanes are (M + G + c) ^ M ^ G, as the integer addition
// carries through a bit set in M alone and out of one set in both; its overflow is the carry
// out. Each digit is then the pair plus its carry, less 10 where that reaches 10. The portable
// width adds in words instead (lanes_portable.hpp).
template <typename L> KERNEL inline L digits_of_pairs(L s, std::uint64_t &c)
{
    if constexpr (L::adds_in_words) {
        return L::digits_in_words(s, c);
    } else {
        const L r = L::reversed(s);
        const std::uint64_t g = L::above(r, L::splat(9));
        const std::uint64_t m = L::above(r, L::splat(8));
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
        const L d = L::plus_carries(s, r, t ^ m ^ g);
        return L::add(L::min(d, L::sub(d, L::splat(10))), L::splat('0'));
    }
}

// The steps of a whole register at a time, from the right-hand end, while they hold digits.
template <bool with_b>
KERNEL inline std::size_t add_register_steps(const char *a, const char *b, std::size_t count,
                                             int &carry, char *out)
{
    const lanes zero = lanes::splat('0');
    auto c = static_cast<std::uint64_t>(carry);
    std::size_t left = count;
    while (left >= lanes::count) {
        const std::size_t at = left - lanes::count;
        const lanes xa = lanes::sub(lanes::load(a + at), zero);
        const lanes xb = with_b ? lanes::sub(lanes::load(b + at), zero) : lanes::splat(0);
        if (!lanes::none_above(lanes::max(xa, xb), lanes::splat(9))) {
            break;
        }
        lanes::store(out + at, digits_of_pairs<lanes>(lanes::add(xa, xb), c));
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
