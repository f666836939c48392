// A prototype that bounds the checked copies from below: what a run of their design costs when
// it does nothing but read, fingerprint and add, against the same run reading where the bytes lie.
//
// Maps a file on standard input whose first two runs of digits are a and b, and writes their
// bytes added byte to byte, no carries, 64 KiB at a time (as bench/two_pass_reader --adds), in
// one of three ways:
//   held      the scan, then the adds, both where the bytes lie: a held run's floor;
//   copied    the checked copies' passes: the scan over a copy of each MiB fingerprinted as it is
//             copied, every block fingerprinted again, then the adds over copies fingerprinted as
//             they are copied (input/fingerprint_widths.hpp, the widest width the processor has);
//   in_place  the same three passes with each fingerprint taken where the bytes lie and no copy:
//             the floor of a design that fingerprints in the scan's and the sum's own registers.
// The scan is the programs' own kernel at the widest width; the adds a loop of 16 bytes a step.
//
// With `echo`, a and b are also written before the adds, as bigadd echoes them: held, from
// where they lie; else a block at a time from a copy fingerprinted as it is copied (the echo's
// own reads compare every block of a and b again, so the pass of fingerprints over every
// block then covers only what lies outside them). With `avx2`, the scan and the fingerprints
// take AVX2 even where the processor has AVX-512, as most users' processors do. With
// `carries`, a and b are added by the programs' own steps, which carry from digit to digit
// (digits/digit_kernels.hpp), each block of the sum from its right-hand end: with `held`, the
// floor of a held run that adds as the programs do.
#include "digits/digit_kernels.hpp"
#include "digits/vector_width.hpp"
#include "input/fingerprint_widths.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>

namespace
{

enum class way { held, copied, in_place };

struct choices {
    way w = way::held;
    bool echo = false;
    bool carries = false;
    vector_width kernel_width = best_width();
    fingerprint_width fingerprints_width = fingerprint_width::portable;
};

// Where the fingerprints go, so that no pass is left out as unused.
volatile std::uint64_t fingerprint_sink = 0;

constexpr std::size_t step = std::size_t{1} << 20;

// The copies' rooms and the key are made only where a way takes them, so that a held run costs
// what two_pass_reader --adds does.
struct pass_room {
    std::vector<char> window;
    std::vector<char> a;
    std::vector<char> b;
    std::vector<char> out = std::vector<char>(fingerprint_block);
    std::vector<block_fingerprint> fingerprints;
    fingerprint_key key{};
};

// The bytes of [from, from + count) to scan or add: where they lie, or a fingerprinted copy.
const char *bytes_for(const choices &c, const char *p, std::size_t count, char *copy,
                      const fingerprint_key &key, block_fingerprint *fingerprint)
{
    switch (c.w) {
    case way::copied:
        *fingerprint = fingerprint_at(c.fingerprints_width, key, p, copy, count);
        return copy;
    case way::in_place:
        *fingerprint = fingerprint_at(c.fingerprints_width, key, p, nullptr, count);
        return p;
    default:
        return p;
    }
}

// The end of the run of digits that begins at from, a MiB at a time.
std::size_t digits_end(const choices &c, const char *p, std::size_t from, std::size_t length,
                       pass_room &r)
{
    const digit_kernels &kernels = kernels_for(c.kernel_width);
    for (std::size_t at = from; at < length;) {
        const std::size_t count = std::min(step - at % step, length - at);
        // Each block from at on is fingerprinted as the scan reaches it, as the scan's copies are.
        std::size_t scanned = 0;
        while (scanned < count) {
            const std::size_t piece =
                std::min(fingerprint_block - (at + scanned) % fingerprint_block, count - scanned);
            block_fingerprint fingerprint = 0;
            const char *s = bytes_for(c, p + at + scanned, piece, r.window.data() + scanned, r.key,
                                      &fingerprint);
            r.fingerprints[(at + scanned) / fingerprint_block] = fingerprint;
            // The kernel takes whole steps of digits; the rest a byte at a time.
            std::size_t run = kernels.leading_digit_bytes(s, piece);
            while (run < piece && static_cast<unsigned char>(s[run] - '0') <= 9) {
                ++run;
            }
            if (run < piece) {
                return at + scanned + run;
            }
            scanned += piece;
        }
        at += count;
    }
    return length;
}

// Sixteen bytes a step in the compiler's vector type (SSE2 on any x86-64), the rest one at a
// time.
void add_bytes(const char *a, const char *b, std::size_t count, char *out)
{
    using bytes = unsigned char __attribute__((vector_size(16)));
    std::size_t i = 0;
    for (; count - i >= sizeof(bytes); i += sizeof(bytes)) {
        bytes x;
        bytes y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        x = x + y - '0';
        std::memcpy(out + i, &x, sizeof x);
    }
    for (; i < count; ++i) {
        out[i] = static_cast<char>(a[i] + b[i] - '0');
    }
}

// The programs' own steps, which carry from digit to digit, over a block from its right-hand
// end, no carry into it; the digits below the last whole step one at a time.
void add_with_carries(const choices &c, const char *a, const char *b, std::size_t count, char *out)
{
    int carry = 0;
    std::size_t left = count - kernels_for(c.kernel_width).add_digit_steps(a, b, count, carry, out);
    for (; left > 0; --left) {
        const int x = a[left - 1] + b[left - 1] - 2 * '0' + carry;
        carry = x >= 10 ? 1 : 0;
        out[left - 1] = static_cast<char>('0' + x - 10 * carry);
    }
}

// bigadd's echo of the n bytes at p: held, written from where they lie; else a block at a time
// from a copy fingerprinted as it is made.
bool echo(const choices &c, const char *p, std::size_t n, pass_room &r)
{
    if (c.w == way::held) {
        return std::fwrite(p, 1, n, stdout) == n;
    }
    for (std::size_t at = 0; at < n; at += fingerprint_block) {
        const std::size_t count = std::min(fingerprint_block, n - at);
        fingerprint_sink = fingerprint_at(c.fingerprints_width, r.key, p + at, r.a.data(), count);
        if (std::fwrite(r.a.data(), 1, count, stdout) != count) {
            return false;
        }
    }
    return true;
}

int run(const choices &c, const char *p, std::size_t length)
{
    static pass_room r;
    if (c.w != way::held) {
        r.window.resize(step);
        r.a.resize(fingerprint_block);
        r.b.resize(fingerprint_block);
        if (!draw_fingerprint_key(r.key, length)) {
            return 1;
        }
    }
    r.fingerprints.assign(length / fingerprint_block + 1, 0);
    const std::size_t a_end = digits_end(c, p, 0, length, r);
    const std::size_t b_begin = std::min(a_end + 1, length);
    const std::size_t b_end = digits_end(c, p, b_begin, length, r);
    // Every block the scan read, fingerprinted again where it lies; with the echo, which
    // compares the blocks of a and b itself, none here, as a and b fill the input.
    if (c.w != way::held && !c.echo) {
        std::uint64_t all = 0;
        for (std::size_t at = 0; at < b_end; at += fingerprint_block) {
            all += fingerprint_at(c.fingerprints_width, r.key, p + at, nullptr,
                                  std::min(fingerprint_block, b_end - at));
        }
        fingerprint_sink = all;
    }
    if (c.echo && (!echo(c, p, a_end, r) || !echo(c, p + b_begin, b_end - b_begin, r))) {
        return 1;
    }
    const std::size_t count = std::min(a_end, b_end - b_begin);
    for (std::size_t at = 0; at < count; at += fingerprint_block) {
        const std::size_t n = std::min(fingerprint_block, count - at);
        block_fingerprint fingerprint = 0;
        const char *a = bytes_for(c, p + at, n, r.a.data(), r.key, &fingerprint);
        fingerprint_sink = fingerprint;
        const char *b = bytes_for(c, p + b_begin + at, n, r.b.data(), r.key, &fingerprint);
        fingerprint_sink = fingerprint;
        if (c.carries) {
            add_with_carries(c, a, b, n, r.out.data());
        } else {
            add_bytes(a, b, n, r.out.data());
        }
        if (std::fwrite(r.out.data(), 1, n, stdout) != n) {
            return 1;
        }
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// The widest fingerprint width the processor has, up to AVX2 where avx2 is chosen.
fingerprint_width fingerprints_width_for(bool avx2)
{
    fingerprint_width widest = fingerprint_width::portable;
    for (const fingerprint_width w : all_fingerprint_widths) {
        if (fingerprint_width_supported(w) && !(avx2 && w == fingerprint_width::avx512)) {
            widest = w;
        }
    }
    return widest;
}

} // namespace

int main(int argc, char **argv)
{
    choices c;
    const std::string_view name = argc > 1 ? argv[1] : "";
    c.w = name == "copied" ? way::copied : name == "in_place" ? way::in_place : way::held;
    bool avx2 = false;
    bool understood = name == "held" || name == "copied" || name == "in_place";
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        c.echo = c.echo || option == "echo";
        c.carries = c.carries || option == "carries";
        avx2 = avx2 || option == "avx2";
        understood = understood && (option == "echo" || option == "avx2" || option == "carries");
    }
    if (!understood || (avx2 && !width_supported(vector_width::avx2))) {
        std::fprintf(
            stderr,
            "usage: checked_copies_floor held|copied|in_place [echo] [carries] [avx2] <FILE\n"
            "(avx2 where the processor has it)\n");
        return 2;
    }
    if (avx2) {
        c.kernel_width = vector_width::avx2;
    }
    c.fingerprints_width = fingerprints_width_for(avx2);
    struct stat s {
    };
    if (fstat(0, &s) != 0 || s.st_size <= 0) {
        std::fprintf(stderr, "checked_copies_floor: standard input must be a file\n");
        return 1;
    }
    const auto length = static_cast<std::size_t>(s.st_size);
    void *m = mmap(nullptr, length, PROT_READ, MAP_SHARED, 0, 0);
    if (m == MAP_FAILED) {
        std::perror("checked_copies_floor: mmap");
        return 1;
    }
    return run(c, static_cast<const char *>(m), length);
}
