#include "read_operand.hpp"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// The C locale's white space, fixed here so that no locale can change what ends a token.
bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Tokens are scanned 64 bytes at a step, 16 at a time with the compiler's vector types,
// which makes scanning a long token several times as fast as a test of every byte in turn. A
// block of digits only, as long operands are made of, needs one test.
constexpr std::size_t scan_block = 64;

using sixteen_bytes = unsigned char __attribute__((vector_size(16)));

bool any_set(const sixteen_bytes &v)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Whether the block at bytes holds a byte that is not a digit.
bool any_stranger(const char *bytes)
{
    sixteen_bytes stranger = {};
    for (std::size_t i = 0; i < scan_block; i += sizeof(sixteen_bytes)) {
        sixteen_bytes v;
        std::memcpy(&v, bytes + i, sizeof v);
        stranger |= reinterpret_cast<sixteen_bytes>(static_cast<sixteen_bytes>(v - '0') > 9);
    }
    return any_set(stranger);
}

// Whether the block at bytes holds a byte at or below ' ', as all white space is.
bool any_low(const char *bytes)
{
    sixteen_bytes low = {};
    for (std::size_t i = 0; i < scan_block; i += sizeof(sixteen_bytes)) {
        sixteen_bytes v;
        std::memcpy(&v, bytes + i, sizeof v);
        low |= reinterpret_cast<sixteen_bytes>(v <= ' ');
    }
    return any_set(low);
}

// The end of the run of token characters from bytes[p], at most end; clears all_digits if
// one of them is not a digit. Only the bytes' values are looked at, never used to index or
// to count, so bytes that change under a mapping cannot make the scan unsafe.
std::size_t token_end(const char *bytes, std::size_t p, std::size_t end, bool &all_digits)
{
    while (p < end) {
        std::size_t stop = end;
        if (end - p >= scan_block) {
            if (!any_stranger(bytes + p)) {
                p += scan_block;
                continue;
            }
            if (!any_low(bytes + p)) {
                all_digits = false;
                p += scan_block;
                continue;
            }
            stop = p + scan_block; // this block a byte at a time
        }
        for (; p < stop; ++p) {
            if (is_white_space(bytes[p])) {
                return p;
            }
            all_digits = all_digits && is_digit(bytes[p]);
        }
    }
    return p;
}

// Room for at least this much before each read, so that reads come in large blocks.
constexpr std::size_t least_read = std::size_t{1} << 16;

// Reads what is there into in's buffer, growing it where it has too little room left.
reading fill(input &in)
{
    if (in.capacity - in.size < least_read) {
        const std::size_t capacity = in.capacity == 0 ? least_read : in.capacity * 2;
        void *grown = capacity < in.capacity ? nullptr : std::realloc(in.buffer, capacity);
        if (grown == nullptr) {
            return reading::no_memory;
        }
        in.buffer = static_cast<char *>(grown);
        in.bytes = in.buffer;
        in.capacity = capacity;
    }
    for (;;) {
#ifdef _WIN32
        const std::size_t room = in.capacity - in.size;
        const int count = _read(in.fd, in.buffer + in.size,
                                static_cast<unsigned>(room > INT_MAX ? INT_MAX : room));
#else
        const ssize_t count = read(in.fd, in.buffer + in.size, in.capacity - in.size);
#endif
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return reading::failed;
        }
        in.size += static_cast<std::size_t>(count);
        in.at_end = count == 0;
        return reading::ok;
    }
}

#ifndef _WIN32
// Reading a page of the mapping that the file no longer has raises SIGBUS; only functions
// safe in a signal handler are called here.
extern "C" void on_input_fault(int /*signal*/)
{
    constexpr char message[] = "digitadd: standard input changed while it was read\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

// Maps in's regular file from its offset to its end, where it is one and can be; in.mapped
// tells whether it was.
// Mapping instead of reading saves copying the whole input and touching fresh pages for it.
void map_file(input &in)
{
    struct stat status = {};
    if (fstat(in.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    const off_t here = lseek(in.fd, 0, SEEK_CUR);
    if (here < 0) {
        return;
    }
    in.offset = here;
    // A size of 0, as /proc's files give, says nothing about what a read would give.
    if (status.st_size <= here) {
        return;
    }
    const off_t start = here - here % static_cast<off_t>(sysconf(_SC_PAGESIZE));
    if (static_cast<std::uintmax_t>(status.st_size - start) > SIZE_MAX) {
        return; // larger than the address space: read as it comes
    }
    const auto length = static_cast<std::size_t>(status.st_size - start);
    void *mapping = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, in.fd, start);
    if (mapping == MAP_FAILED) {
        return;
    }
    struct sigaction fault = {};
    fault.sa_handler = on_input_fault;
    sigemptyset(&fault.sa_mask);
    sigaction(SIGBUS, &fault, nullptr);

    in.mapped = true;
    in.buffer = static_cast<char *>(mapping);
    in.capacity = length;
    in.bytes = in.buffer + (here - start);
    in.size = static_cast<std::size_t>(status.st_size - here);
    in.at_end = true;
}
#endif

} // namespace

input::~input()
{
#ifndef _WIN32
    if (mapped) {
        munmap(buffer, capacity);
        return;
    }
#endif
    std::free(buffer);
}

void open_input(input &in, int fd)
{
    in.fd = fd;
#ifndef _WIN32
    map_file(in);
#endif
}

reading read_operand(input &in, operand &o)
{
    o = operand{};
    // Leading white space.
    for (;;) {
        while (in.next < in.size && is_white_space(in.bytes[in.next])) {
            ++in.next;
        }
        if (in.next < in.size || in.at_end) {
            break;
        }
        if (const reading r = fill(in); r != reading::ok) {
            return r;
        }
    }
    // The token, as far as it has been read at a time.
    o.begin = in.next;
    bool all_digits = true;
    for (;;) {
        in.next = token_end(in.bytes, in.next, in.size, all_digits);
        if (in.next < in.size || in.at_end) {
            break; // ended by white space, which stays unread, or by the end of input
        }
        if (const reading r = fill(in); r != reading::ok) {
            return r;
        }
    }
    o.length = in.next - o.begin;
    return all_digits ? reading::ok : reading::not_decimal;
}

void leave_rest(input &in)
{
#ifndef _WIN32
    // Nothing is lost but the rest for the next reader if this fails, so it is not reported.
    if (in.offset >= 0) {
        lseek(in.fd, static_cast<off_t>(in.offset + static_cast<long long>(in.next)), SEEK_SET);
    }
#else
    (void)in;
#endif
}
