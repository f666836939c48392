// Standard input on POSIX: a regular file mapped, anything else read into a growing buffer.
#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace
{

// Room for at least this much before each read, so that reads come in large blocks. Growing
// the buffer with realloc remaps its pages instead of copying them (glibc), so a long input
// costs neither a copy per doubling nor twice its size in memory.
constexpr std::size_t least_read = std::size_t{1} << 16;

// Past this much, what is read goes into a region of huge pages (move_to_region); less is
// held as before, so that a short run reserves and touches nothing more. One huge page: a
// region holds whole ones, and the bytes moved into it are few.
constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t huge_from = huge_page;

// The start of one of the kernel's settings files, or "" where it cannot be read.
void read_setting(const char *path, char (&text)[64])
{
    text[0] = '\0';
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const ssize_t count = read(fd, text, sizeof text - 1);
    text[count > 0 ? count : 0] = '\0';
    close(fd);
}

// Whether huge pages are to be had, and cheaply. Not where they are set to never, for the
// whole system or for this process; nor where free memory in blocks of their size is handed
// back to the hypervisor (free page reporting, which a virtual machine's balloon driver
// asks for), so that each fresh huge page costs the host a fault for every 4 KiB of it. On
// such a machine, from a pipe at 10^8 digits, a run on its own took 0.9 to 1.0 s in huge
// pages against 0.55 s in the buffer; only runs right after one another, given the pages
// that the last had freed, were faster.
bool huge_pages_to_be_had()
{
    if (prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1) {
        return false;
    }
    char setting[64];
    read_setting("/sys/kernel/mm/transparent_hugepage/enabled", setting);
    if (setting[0] == '\0' || std::strstr(setting, "[never]") != nullptr) {
        return false;
    }
    // Blocks of a page shifted by this order go back; with no one to hand them to, the order
    // is unset: -1, or on older kernels one past the largest (8 MiB blocks at 4 KiB pages).
    read_setting("/sys/module/page_reporting/parameters/page_reporting_order", setting);
    const unsigned long order = std::strtoul(setting, nullptr, 10);
    const auto page = static_cast<std::uintmax_t>(sysconf(_SC_PAGESIZE));
    return setting[0] == '\0' || order >= 32 || (page << order) > 2 * huge_page;
}

// Fresh memory is most of what reading a pipe costs: each 4 KiB page of the buffer is a
// fault, a zeroing and, at exit, a free. A region that is reserved once, aligned to 2 MiB,
// advised to have huge pages and never moved takes one fault per 2 MiB instead: from a pipe
// at 10^8 digits, runs one after another took 0.40 s against 0.52 s in the buffer (1.45
// against 2.0 times `cat FILE | cat >/dev/null`). The region is as large as memory and swap
// together, which no input held in memory can outgrow; only its written part is made
// writable, a doubling at a time, so that memory is claimed as it is with realloc. Moves the
// bytes read so far (at most huge_from) into it and gives true; gives false, changing
// nothing, where huge pages are not to be had or the region is refused (an address-space
// limit, a full 32-bit address space).
bool move_to_region(input &in)
{
    struct sysinfo machine = {};
    if (!huge_pages_to_be_had() || sysinfo(&machine) != 0) {
        return false;
    }
    const std::uintmax_t memory =
        (std::uintmax_t{machine.totalram} + machine.totalswap) * machine.mem_unit;
    // No more than half the address space, as a buffer doubled by realloc could get.
    const auto most = static_cast<std::size_t>(std::min<std::uintmax_t>(memory, SIZE_MAX / 2 + 1));
    const std::size_t length = (most + huge_page - 1) / huge_page * huge_page;
    if (length < 2 * in.capacity) {
        return false;
    }
    // Reserved with room to cut it to a 2 MiB boundary; not writable yet, so not claimed.
    void *reservation =
        mmap(nullptr, length + huge_page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reservation == MAP_FAILED) {
        return false;
    }
    char *const start = static_cast<char *>(reservation);
    const std::size_t lead =
        (huge_page - reinterpret_cast<std::uintptr_t>(start) % huge_page) % huge_page;
    char *const region = start + lead;
    if (lead > 0) {
        munmap(start, lead);
    }
    munmap(region + length, huge_page - lead);
    if (madvise(region, length, MADV_HUGEPAGE) != 0 ||
        mprotect(region, 2 * in.capacity, PROT_READ | PROT_WRITE) != 0) {
        munmap(region, length);
        return false;
    }
    std::memcpy(region, in.buffer, in.size);
    std::free(in.buffer);
    in.buffer = region;
    in.bytes = region;
    in.capacity *= 2;
    in.reserved = length;
    return true;
}

// Makes up to twice as much of in's region writable; false where it is all writable already
// or the memory is refused.
bool grow_in_region(input &in)
{
    const std::size_t more = std::min(in.capacity, in.reserved - in.capacity);
    if (more == 0 || mprotect(in.buffer + in.capacity, more, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    in.capacity += more;
    return true;
}

file_stamp stamp_of(const struct stat &status)
{
    constexpr long long nanoseconds = 1'000'000'000;
    return {status.st_size, status.st_mtim.tv_sec * nanoseconds + status.st_mtim.tv_nsec};
}

// Maps in's regular file, whose status is given, from its offset to its end, where it can be;
// in.mapped tells whether it was. Mapping instead of reading saves copying the whole input
// and touching fresh pages for it.
void map_file(input &in, const struct stat &status)
{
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
    in.stamp = stamp_of(status);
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
    if (reserved > 0) {
        munmap(buffer, reserved);
        return;
    }
    std::free(buffer);
}

void open_input(input &in, int fd, input_way way)
{
    in.fd = fd;
    struct stat status = {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    const off_t here = lseek(fd, 0, SEEK_CUR);
    in.offset = here < 0 ? -1 : here;
    struct stat output = {};
    in.file_is_output = fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == status.st_dev &&
                        output.st_ino == status.st_ino;
    if (way == input_way::mapped_if_possible && in.offset >= 0) {
        map_file(in, status);
    }
}

reading fill(input &in)
{
    if (in.capacity - in.size < least_read) {
        if (in.reserved > 0) {
            if (!grow_in_region(in)) {
                return reading::no_memory;
            }
        } else if (in.capacity != huge_from || !move_to_region(in)) {
            const std::size_t capacity = in.capacity == 0 ? least_read : in.capacity * 2;
            void *grown = capacity < in.capacity ? nullptr : std::realloc(in.buffer, capacity);
            if (grown == nullptr) {
                return reading::no_memory;
            }
            in.buffer = static_cast<char *>(grown);
            in.bytes = in.buffer;
            in.capacity = capacity;
        }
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

bool input_file_changed(const input &in)
{
    struct stat status = {};
    if (!in.mapped) {
        return false;
    }
    if (fstat(in.fd, &status) != 0) {
        return true;
    }
    const file_stamp now = stamp_of(status);
    return in.file_is_output ? now.size < in.stamp.size : !(now == in.stamp);
}
