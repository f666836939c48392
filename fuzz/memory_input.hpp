// Bytes in memory as a file descriptor, for driving the programs' readers from a fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

// Returns a descriptor positioned at the start of a file in memory holding exactly the
// given bytes; the same file is reused from one call to the next.
inline int memory_input(const std::uint8_t *data, std::size_t size)
{
    static const int fd = memfd_create("fuzz-input", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0) {
        return -1;
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count =
            pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        if (count <= 0) {
            return -1;
        }
        written += static_cast<std::size_t>(count);
    }
    return lseek(fd, 0, SEEK_SET) == 0 ? fd : -1;
}

// Sets in, a program's block reader, to read the given bytes from their start, as if they
// were the whole of standard input.
template <typename reader>
void read_from_memory(reader &in, const std::uint8_t *data, std::size_t size)
{
    in.fd = memory_input(data, size);
    if (in.fd < 0) {
        std::abort();
    }
    in.next = 0;
    in.end = 0;
    in.at_end = false;
}
