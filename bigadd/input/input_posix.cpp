// Standard input on POSIX: the calls that read, map, seek, hold and look at a file, and the
// handlers of a fault in a mapping and of a broken lease.
#include "input_platform.hpp"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

file_stamp stamp_from(const struct stat &status)
{
    constexpr long long nanoseconds = 1'000'000'000;
    return {status.st_size, status.st_mtim.tv_sec * nanoseconds + status.st_mtim.tv_nsec,
            status.st_ctim.tv_sec * nanoseconds + status.st_ctim.tv_nsec};
}

// What the fault handler needs, set before it is installed; lock-free, so that the handler
// may read them.
std::atomic<const char *> fault_line{nullptr};
std::atomic<std::size_t> fault_line_length{0};
std::atomic<std::uintptr_t> mapping_begin{0};
std::atomic<std::uintptr_t> mapping_end{0};
static_assert(std::atomic<const char *>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);

// A read of a page of the mapping that the file no longer has raises SIGBUS with BUS_ADRERR
// at an address inside the mapping. Anything else (a fault elsewhere, a SIGBUS sent by kill,
// whose address means nothing) is not ours to explain: the default action takes it. Only
// functions safe in a signal handler are called here.
extern "C" void on_input_fault(int signal, siginfo_t *info, void * /*context*/)
{
    if (info->si_code == BUS_ADRERR) {
        const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        if (address >= mapping_begin.load() && address < mapping_end.load()) {
            [[maybe_unused]] const ssize_t written =
                write(STDERR_FILENO, fault_line.load(), fault_line_length.load());
            _exit(1);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The descriptor whose lease the handler gives up when a writer breaks it, and whether one
// did; lock-free, so that the handler may use them.
std::atomic<int> leased_fd{-1};
std::atomic<bool> lease_broken{false};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
// Whether SIGIO was ignored when the run began: one not of our lease is then ignored still.
std::atomic<bool> io_ignored{false};

// A writer's open or truncate of a leased file waits until the lease is given up, or until
// the system's break time (45 s by default) has passed: it is given up here at once, and the
// run, which may then read bytes of another version, ends as changed. A lease being broken
// reads as the type it is being broken to, no longer F_RDLCK; any other SIGIO (one sent by
// kill) is not ours to take, and has the action it had. The system is asked rather than the
// signal's si_fd believed, which qemu-user does not hand on to every target. Only functions
// safe in a signal handler are called here.
extern "C" void on_lease_break(int signal, siginfo_t * /*info*/, void * /*context*/)
{
    const int fd = leased_fd.load();
    if (fd >= 0 && fcntl(fd, F_GETLEASE) != F_RDLCK) {
        fcntl(fd, F_SETLEASE, F_UNLCK);
        lease_broken = true;
        return;
    }
    if (!io_ignored.load()) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace

input_file examine_input(int fd)
{
    input_file file;
    struct stat status = {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return file;
    }
    file.regular = true;
    const off_t here = lseek(fd, 0, SEEK_CUR);
    file.offset = here < 0 ? -1 : here;
    file.stamp = stamp_from(status);
    struct stat output = {};
    file.is_output = fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == status.st_dev &&
                     output.st_ino == status.st_ino;
    return file;
}

bool hold_against_writers(int fd)
{
    // The handler first, and the signal unblocked, whatever the parent left: a break while
    // the signal is blocked or ignored would hold the writer for the break time, and one with
    // the default action would end the run without a word.
    struct sigaction before = {};
    sigaction(SIGIO, nullptr, &before);
    io_ignored = (before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler == SIG_IGN;
    leased_fd = fd;
    struct sigaction lease = {};
    lease.sa_sigaction = on_lease_break;
    lease.sa_flags = SA_SIGINFO;
    sigemptyset(&lease.sa_mask);
    sigset_t io;
    sigemptyset(&io);
    sigaddset(&io, SIGIO);
    if (sigaction(SIGIO, &lease, nullptr) != 0 || sigprocmask(SIG_UNBLOCK, &io, nullptr) != 0) {
        return false;
    }
    // Refused while any process has the file open for writing or mapped shared and writable
    // (this one too, where standard input was opened for reading and writing), where the file
    // is not the user's own, and where its file system grants no leases.
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        return true;
    }
    leased_fd = -1;
    sigaction(SIGIO, &before, nullptr);
    return false;
}

bool still_held(int fd)
{
    // Asked, not only told: a lease the system took back after its break time, its signal
    // never come, reads as none.
    return !lease_broken.load() && fcntl(fd, F_GETLEASE) == F_RDLCK;
}

bool map_input(int fd, long long offset, const file_stamp &stamp, mapping &m)
{
    // A size of 0, as /proc's files give, says nothing about what a read would give.
    if (stamp.size <= offset) {
        return false;
    }
    const long long start = offset - offset % sysconf(_SC_PAGESIZE);
    if (static_cast<unsigned long long>(stamp.size - start) > SIZE_MAX) {
        return false; // larger than the address space: read as it comes
    }
    const auto length = static_cast<std::size_t>(stamp.size - start);
    void *begin = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(start));
    if (begin == MAP_FAILED) {
        return false;
    }
    m = {static_cast<char *>(begin), length, static_cast<std::size_t>(offset - start)};
    return true;
}

void unmap_input(const mapping &m)
{
    munmap(m.begin, m.length);
}

long long read_input(int fd, char *buffer, std::size_t room)
{
    return read(fd, buffer, room);
}

void seek_input(int fd, long long offset)
{
    lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}

file_stamp stamp_of(int fd)
{
    struct stat status = {};
    return fstat(fd, &status) == 0 ? stamp_from(status) : file_stamp{};
}

void end_run_on_mapping_fault(const char *begin, std::size_t length, const char *line)
{
    fault_line = line;
    fault_line_length = std::strlen(line);
    mapping_begin = reinterpret_cast<std::uintptr_t>(begin);
    mapping_end = mapping_begin + length;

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
