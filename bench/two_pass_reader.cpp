// A yardstick of whole_process.py: maps standard input and reads every byte twice, widest first.
//
// The floor of a program that scans its input before it writes: a first pass tests every
// byte for being a digit, a second adds every byte, and nothing more. Both are written once
// and compiled for AVX-512 BW (64 bytes at a step), AVX2 (32) and the build's baseline (16),
// and the widest the processor has is taken. It writes one short line (the width, and what the
// passes found), that they are not optimised away. Standard input must be a regular file.
//
// With --adds, the floor of a program that scans and then writes a sum: the first pass finds
// where the first two runs of digits (a and b) end, and the second adds them byte to byte,
// with no carries, for as many bytes as the shorter has, into a buffer of 64 KiB written
// whenever it is full, as the programs write their sums.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The compiler's vector types of bytes, each in one register's width: wider ones are taken
// apart a byte at a time where they are compared (g++ 12), so each width has its own.
template <std::size_t width> struct vectors;
template <> struct vectors<16> {
    using bytes = unsigned char __attribute__((vector_size(16)));
};
template <> struct vectors<32> {
    using bytes = unsigned char __attribute__((vector_size(32)));
};
template <> struct vectors<64> {
    using bytes = unsigned char __attribute__((vector_size(64)));
};
template <std::size_t width> using bytes = typename vectors<width>::bytes;

// What the two passes found.
struct result {
    bool digits;
    unsigned sum;
};

// The first pass: each byte less '0' is above 9 (unsigned) where it is no digit, a lane of all
// ones in a step.
struct non_digits {
    template <class lanes> [[gnu::always_inline]] static void step(lanes &found, const lanes &v)
    {
        found |= (lanes)((v - '0') > 9);
    }
    [[gnu::always_inline]] static unsigned byte(unsigned char c)
    {
        return static_cast<unsigned char>(c - '0') > 9 ? 1 : 0;
    }
};

// The second pass: the bytes added up, each lane modulo 256.
struct byte_sum {
    template <class lanes> [[gnu::always_inline]] static void step(lanes &sum, const lanes &v)
    {
        sum += v;
    }
    [[gnu::always_inline]] static unsigned byte(unsigned char c) { return c; }
};

// A pass over every byte: pass::step folds each step of width bytes into the lanes, which are
// then added up with pass::byte of each byte past the last whole step. (Vectors go by
// reference: passed by value, they have no fixed calling convention without their target.)
template <std::size_t width, class pass>
[[gnu::always_inline]] inline unsigned fold(const unsigned char *p, std::size_t length)
{
    bytes<width> lanes = {};
    std::size_t i = 0;
    for (; length - i >= width; i += width) {
        bytes<width> v;
        std::memcpy(&v, p + i, width);
        pass::step(lanes, v);
    }
    unsigned total = 0;
    for (std::size_t k = 0; k < width; ++k) {
        total += lanes[k];
    }
    for (; i < length; ++i) {
        total += pass::byte(p[i]);
    }
    return total;
}

// Both passes: whether every byte is a digit, and the bytes added up.
template <std::size_t width>
[[gnu::always_inline]] inline result read_twice(const unsigned char *p, std::size_t length)
{
    return {fold<width, non_digits>(p, length) == 0, fold<width, byte_sum>(p, length)};
}

// Where the run of digits that begins at from ends: the first byte past it, or length. A
// step's lanes are told apart from zero as words, which the compiler keeps in the registers.
template <std::size_t width>
[[gnu::always_inline]] inline std::size_t digits_end(const unsigned char *p, std::size_t from,
                                                     std::size_t length)
{
    std::size_t i = from;
    for (; length - i >= width; i += width) {
        bytes<width> v;
        std::memcpy(&v, p + i, width);
        const auto other = (bytes<width>)((v - '0') > 9);
        std::uint64_t words[width / 8];
        std::memcpy(words, &other, width);
        std::uint64_t any = 0;
        for (const std::uint64_t word : words) {
            any |= word;
        }
        if (any != 0) {
            break;
        }
    }
    while (i < length && static_cast<unsigned char>(p[i] - '0') <= 9) {
        ++i;
    }
    return i;
}

constexpr std::size_t block = std::size_t{1} << 16;

// a and b added byte to byte, each lane less '0', count bytes, written a block at a time.
template <std::size_t width>
[[gnu::always_inline]] inline bool write_sums(const unsigned char *a, const unsigned char *b,
                                              std::size_t count, unsigned char *out)
{
    for (std::size_t at = 0; at < count; at += block) {
        const std::size_t length = count - at < block ? count - at : block;
        std::size_t i = 0;
        for (; length - i >= width; i += width) {
            bytes<width> x;
            bytes<width> y;
            std::memcpy(&x, a + at + i, width);
            std::memcpy(&y, b + at + i, width);
            x = x + y - '0';
            std::memcpy(out + i, &x, width);
        }
        for (; i < length; ++i) {
            out[i] = static_cast<unsigned char>(a[at + i] + b[at + i] - '0');
        }
        if (std::fwrite(out, 1, length, stdout) != length) {
            return false;
        }
    }
    return true;
}

// The two passes of --adds; false where a write failed.
template <std::size_t width>
[[gnu::always_inline]] inline bool scan_and_add(const unsigned char *p, std::size_t length,
                                                unsigned char *out)
{
    const std::size_t a_end = digits_end<width>(p, 0, length);
    const std::size_t b_begin = a_end < length ? a_end + 1 : length;
    const std::size_t b_end = digits_end<width>(p, b_begin, length);
    const std::size_t count = a_end < b_end - b_begin ? a_end : b_end - b_begin;
    return write_sums<width>(p, p + b_begin, count, out);
}

// The passes compiled for each width; elsewhere than on x86 the baseline alone.
#if defined(__x86_64__) || defined(__i386__)
#define X86_WIDTHS 1
[[gnu::target("avx512bw")]] result read_avx512(const unsigned char *p, std::size_t length)
{
    return read_twice<64>(p, length);
}

[[gnu::target("avx2")]] result read_avx2(const unsigned char *p, std::size_t length)
{
    return read_twice<32>(p, length);
}

[[gnu::target("avx512bw")]] bool add_avx512(const unsigned char *p, std::size_t length,
                                            unsigned char *out)
{
    return scan_and_add<64>(p, length, out);
}

[[gnu::target("avx2")]] bool add_avx2(const unsigned char *p, std::size_t length,
                                      unsigned char *out)
{
    return scan_and_add<32>(p, length, out);
}

#endif

result read_baseline(const unsigned char *p, std::size_t length)
{
    return read_twice<16>(p, length);
}

bool add_baseline(const unsigned char *p, std::size_t length, unsigned char *out)
{
    return scan_and_add<16>(p, length, out);
}

// The passes at one width.
struct way {
    const char *width;
    result (*read)(const unsigned char *p, std::size_t length);
    bool (*add)(const unsigned char *p, std::size_t length, unsigned char *out);
};

// g++ 12's target_clones cannot pick AVX-512 BW by itself, so the processor is asked here.
way widest()
{
#ifdef X86_WIDTHS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) {
        return {"avx512bw", read_avx512, add_avx512};
    }
    if (__builtin_cpu_supports("avx2")) {
        return {"avx2", read_avx2, add_avx2};
    }
#endif
    return {"baseline", read_baseline, add_baseline};
}

// --adds's block, off the stack.
unsigned char sums[block];

} // namespace

int main(int argc, char **argv)
{
    const bool adds = argc == 2 && std::strcmp(argv[1], "--adds") == 0;
    if (argc > 1 && !adds) {
        std::fputs("usage: two_pass_reader [--adds] <FILE\n", stderr);
        return 1;
    }
    struct stat status = {};
    if (fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0) {
        std::fputs("two_pass_reader: standard input is not a regular file of some bytes\n", stderr);
        return 1;
    }
    const auto length = static_cast<std::size_t>(status.st_size);
    // Mapped as the programs map it: private, read-only, no advice.
    void *mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, STDIN_FILENO, 0);
    if (mapped == MAP_FAILED) {
        std::perror("two_pass_reader: mmap");
        return 1;
    }
    const auto *bytes = static_cast<const unsigned char *>(mapped);
    const way w = widest();
    bool written = false;
    if (adds) {
        written = w.add(bytes, length, sums);
    } else {
        const result r = w.read(bytes, length);
        written = std::printf("%s: %s, %u\n", w.width, r.digits ? "digits" : "not only digits",
                              r.sum) >= 0;
    }
    if (!written || std::fclose(stdout) != 0) {
        std::perror("two_pass_reader: write");
        return 1;
    }
    return 0;
}
