// Standard input on POSIX: a regular file mapped from its offset to its end, anything else
// read into a buffer grown with realloc.
#include "input.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Room for at least this much before each read, so that reads come in large blocks. Growing
// the buffer with realloc remaps its pages instead of copying them (glibc), so a long input
// costs neither a copy per doubling nor twice its size in memory.
constexpr std::size_t least_read = std::size_t{1} << 16;

// Maps in's regular file from its offset to its end, where it is one and can be; in.mapped
// tells whether it was. Mapping instead of reading saves copying the whole input and
// touching fresh pages for it.
void map_file(input &in)
{
    struct stat status = {};
    if (fstat(in.fd, &status) != 0 || !S_ISREG(status.st_mode) || in.offset < 0) {
        return;
    }
    const auto here = static_cast<off_t>(in.offset);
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
    in.mapped = true;
    in.buffer = static_cast<char *>(mapping);
    in.capacity = length;
    in.bytes = in.buffer + (here - start);
    in.size = static_cast<std::size_t>(status.st_size - here);
    in.at_end = true;
}

// What the fault handler needs, set before it is installed.
const char *fault_line = nullptr;
std::size_t fault_line_length = 0;
std::uintptr_t mapping_begin = 0;
std::uintptr_t mapping_end = 0;

// A read of a page of the mapping that the file no longer has raises SIGBUS with BUS_ADRERR
// at an address inside the mapping. Anything else (a fault elsewhere, a SIGBUS sent by kill)
// is not ours to explain: the default action takes it. Only functions safe in a signal
// handler are called here.
extern "C" void on_input_fault(int signal, siginfo_t *info, void * /*context*/)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code == BUS_ADRERR && address >= mapping_begin && address < mapping_end) {
        [[maybe_unused]] const ssize_t written =
            write(STDERR_FILENO, fault_line, fault_line_length);
        _exit(1);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

input::~input()
{
    if (mapped) {
        munmap(buffer, capacity);
        return;
    }
    std::free(buffer);
}

void open_input(input &in, int fd, input_way way)
{
    in.fd = fd;
    struct stat status = {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const off_t here = lseek(fd, 0, SEEK_CUR);
        in.offset = here < 0 ? -1 : here;
    }
    if (way == input_way::mapped_if_possible) {
        map_file(in);
    }
}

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
        const ssize_t count = read(in.fd, in.buffer + in.size, in.capacity - in.size);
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

std::span<const char> finish_reading(input &in)
{
    // Nothing is lost but the rest for the next reader if this fails, so it is not reported.
    if (in.offset >= 0) {
        lseek(in.fd, static_cast<off_t>(in.offset + static_cast<long long>(in.next)), SEEK_SET);
    }
    return {in.bytes, in.next};
}

void end_run_on_input_fault(const input &in, const char *line)
{
    if (!in.mapped) {
        return;
    }
    fault_line = line;
    fault_line_length = std::strlen(line);
    mapping_begin = reinterpret_cast<std::uintptr_t>(in.buffer);
    mapping_end = mapping_begin + in.capacity;

    struct sigaction fault = {};
    fault.sa_sigaction = on_input_fault;
    fault.sa_flags = SA_SIGINFO;
    sigemptyset(&fault.sa_mask);
    sigaction(SIGBUS, &fault, nullptr);
    // A parent may have handed the signal on blocked; a fault while it is blocked would kill
    // the process without a word.
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    sigprocmask(SIG_UNBLOCK, &bus, nullptr);
}

bool input_shrank(const input &in)
{
    struct stat status = {};
    return in.mapped && fstat(in.fd, &status) == 0 &&
           status.st_size < in.offset + static_cast<long long>(in.size);
}
