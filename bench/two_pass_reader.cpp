// A yardstick of whole_process.py: maps standard input and reads every byte twice, widest first.
//
// The floor of a program that scans its input before it writes: a first pass tests every
// byte for being a digit, a second adds every byte, and nothing more. Both are written once
// and compiled for AVX-512 BW (64 bytes at a step), AVX2 (32) and the build's baseline (16),
// and the widest the processor has is taken. It writes one short line (the width, and what the
// passes found), that they are not optimised away. Standard input must be a regular file.
#include <cstddef>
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

// Whether every byte is a digit: each byte less '0' is above 9 (unsigned) where it is not.
template <std::size_t width>
[[gnu::always_inline]] inline bool all_digits(const unsigned char *p, std::size_t length)
{
    bytes<width> other = {};
    std::size_t i = 0;
    for (; length - i >= width; i += width) {
        bytes<width> v;
        std::memcpy(&v, p + i, width);
        other |= (bytes<width>)((v - '0') > 9);
    }
    bool found = false;
    for (std::size_t k = 0; k < width; ++k) {
        found = found || other[k] != 0;
    }
    for (; i < length; ++i) {
        found = found || static_cast<unsigned char>(p[i] - '0') > 9;
    }
    return !found;
}

// The bytes added up, each lane modulo 256, then the lanes.
template <std::size_t width>
[[gnu::always_inline]] inline unsigned sum_of_bytes(const unsigned char *p, std::size_t length)
{
    bytes<width> sum = {};
    std::size_t i = 0;
    for (; length - i >= width; i += width) {
        bytes<width> v;
        std::memcpy(&v, p + i, width);
        sum += v;
    }
    unsigned total = 0;
    for (std::size_t k = 0; k < width; ++k) {
        total += sum[k];
    }
    for (; i < length; ++i) {
        total += p[i];
    }
    return total;
}

struct result {
    bool digits;
    unsigned sum;
};

// The two passes compiled for each width. g++ 12's target_clones cannot pick AVX-512 BW by
// itself, so the processor is asked in main. Elsewhere than on x86 the baseline alone.
#if defined(__x86_64__) || defined(__i386__)
#define X86_WIDTHS 1
[[gnu::target("avx512bw")]] result read_avx512(const unsigned char *p, std::size_t length)
{
    return {all_digits<64>(p, length), sum_of_bytes<64>(p, length)};
}

[[gnu::target("avx2")]] result read_avx2(const unsigned char *p, std::size_t length)
{
    return {all_digits<32>(p, length), sum_of_bytes<32>(p, length)};
}

#endif

result read_baseline(const unsigned char *p, std::size_t length)
{
    return {all_digits<16>(p, length), sum_of_bytes<16>(p, length)};
}

} // namespace

int main()
{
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
    const char *width = "baseline";
    result r = {};
#ifdef X86_WIDTHS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw")) {
        width = "avx512bw";
        r = read_avx512(bytes, length);
    } else if (__builtin_cpu_supports("avx2")) {
        width = "avx2";
        r = read_avx2(bytes, length);
    } else {
        r = read_baseline(bytes, length);
    }
#else
    r = read_baseline(bytes, length);
#endif
    if (std::printf("%s: %s, %u\n", width, r.digits ? "digits" : "not only digits", r.sum) < 0 ||
        std::fclose(stdout) != 0) {
        std::perror("two_pass_reader: write");
        return 1;
    }
    return 0;
}
