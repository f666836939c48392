// The block fingerprint at one width, over a lanes type: the one source of every vector width's
// fingerprint.
//
// fingerprint_widths.cpp includes this once per width, inside that width's namespace, with `lanes`
// naming the width's lanes type and KERNEL its target attribute. Hence there is no include
// guard, and the includer includes what this uses. The lanes types are the instructions
// themselves, not the compiler's vector types, which multiply 32-bit halves held in 64-bit
// lanes as whole 64-bit numbers: three multiplications where one does (g++ 12, clang 14).

// The fingerprint of the length bytes at bytes, as fingerprint_by_rule gives it. Where copying, the
// bytes are stored at copy from the very registers they are fingerprinted in, so that the
// fingerprint is of the copy, whatever a writer does to the bytes meanwhile, and they are read
// once.
template <bool copying>
KERNEL inline block_fingerprint fingerprint_words(const fingerprint_key &key, const char *bytes,
                                                  char *copy, std::size_t length)
{
    constexpr std::size_t step = sizeof(lanes::v);
    lanes sums{};
    std::size_t i = 0;
    for (; i + step <= length; i += step) {
        lanes m;
        std::memcpy(&m.v, bytes + i, step);
        if constexpr (copying) {
            std::memcpy(copy + i, &m.v, step);
        }
        lanes k;
        std::memcpy(&k.v, key.words + i / 4, step);
        sums = lanes::add(sums, lanes::pair_products(m, k));
    }
    // Taken apart from a copy, so that the sums stay in a register through the loop.
    const auto total = sums.v;
    std::uint64_t parts[step / 8];
    std::memcpy(parts, &total, step);
    block_fingerprint fingerprint = 0;
    for (const std::uint64_t part : parts) {
        fingerprint += part;
    }
    // The last bytes, fewer than a step, by the rule, from the copy where there is one.
    const char *rest = bytes + i;
    if constexpr (copying) {
        std::memcpy(copy + i, bytes + i, length - i);
        rest = copy + i;
    }
    return fingerprint + fingerprint_by_rule(key, rest, length - i, i / 4);
}

KERNEL inline block_fingerprint fingerprint_at(const fingerprint_key &key, const char *bytes,
                                               char *copy, std::size_t length)
{
    return copy != nullptr ? fingerprint_words<true>(key, bytes, copy, length)
                           : fingerprint_words<false>(key, bytes, nullptr, length);
}
