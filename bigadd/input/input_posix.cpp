// Standard input on POSIX: the calls that read, map, seek, hold and look at a file, and the
// handlers of a fault in a mapping and of a broken lease.
#include "input_platform.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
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

// The program's own description of the file on which it holds a lease, and whether a writer
// has broken it; lock-free, so that the handler may use them.
std::atomic<int> leased_fd{-1};
std::atomic<bool> lease_broken{false};
std::atomic<bool> writing_from_file{false}; // a write from the mapping is being made
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// A writer's open or truncate of a leased file sends the signal that F_SETSIG chose, and
// waits until the lease is given up, or until the system's break time (45 s by default) has
// passed: it is given up here at once, the break noted first, but where a write from the
// mapping is being made, only as that write ends (end_write_from_file). The writer's change
// comes after, so a block of output made of bytes read before the gate finds the flag clear
// is of the version before (version_gate). A lease being broken reads as the type it is being
// broken to, no longer F_RDLCK; the same signal sent by kill while the lease stands changes
// nothing. The system is asked rather than the signal's si_fd believed, which qemu-user does
// not hand on to every target. Only functions safe in a signal handler are called here, and
// errno is kept for the code the signal came into.
extern "C" void on_lease_break(int /*signal*/, siginfo_t * /*info*/, void * /*context*/)
{
    const int saved = errno;
    const int fd = leased_fd.load();
    if (fd >= 0 && fcntl(fd, F_GETLEASE) != F_RDLCK) {
        lease_broken = true;
        if (!writing_from_file.load()) {
            fcntl(fd, F_SETLEASE, F_UNLCK);
        }
    }
    errno = saved;
}

// Whether every process that can change the bytes of a file on the file system of fd is a
// writer of that very file, which a lease on it sees: the common local disk file systems and
// tmpfs. Not overlayfs, whose layers' files others may write; not FUSE, whose daemon serves
// another file; not a network file system, whose other clients no lease here binds; nor any
// other, unknown.
bool every_writer_leased(int fd)
{
    constexpr std::uint32_t ext2_3_4 = 0xEF53;
    constexpr std::uint32_t xfs = 0x58465342;
    constexpr std::uint32_t btrfs = 0x9123683E;
    constexpr std::uint32_t f2fs = 0xF2F52010;
    constexpr std::uint32_t tmpfs = 0x01021994;
    struct statfs system = {};
    if (fstatfs(fd, &system) != 0) {
        return false;
    }
    const auto type = static_cast<std::uint32_t>(system.f_type);
    return type == ext2_3_4 || type == xfs || type == btrfs || type == f2fs || type == tmpfs;
}

// A description of the file of fd that is the program's own, opened for reading: no parent's
// F_SETSIG and no sharer's F_SETOWN on standard input's can reach a lease on it. -1 where
// the file cannot be opened again, or what opens is another file.
int own_description(int fd)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    const int own = open(path, O_RDONLY | O_CLOEXEC);
    struct stat given = {};
    struct stat opened = {};
    if (own >= 0 && fstat(fd, &given) == 0 && fstat(own, &opened) == 0 &&
        given.st_dev == opened.st_dev && given.st_ino == opened.st_ino) {
        return own;
    }
    if (own >= 0) {
        close(own);
    }
    return -1;
}

// Asks for a read lease on own, its break told by the signal break_signal, whose handler is
// on_lease_break: true where it was granted. The signal is blocked until leased_fd is set, so
// that a break is never taken for a kill, nor lost.
bool lease(int own, int break_signal)
{
    struct sigaction handler = {};
    handler.sa_sigaction = on_lease_break;
    handler.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&handler.sa_mask);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, break_signal);
    if (sigaction(break_signal, &handler, nullptr) != 0 ||
        sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) {
        return false;
    }
    // Refused while any process has the file open for writing or mapped shared and writable
    // (this one too, where standard input was opened for reading and writing), where the file
    // is not the user's own, and where its file system grants no leases.
    const bool leased =
        fcntl(own, F_SETSIG, break_signal) == 0 && fcntl(own, F_SETLEASE, F_RDLCK) == 0;
    if (leased) {
        leased_fd = own;
    }
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
    return leased;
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

bool hold_against_writers(int fd, const file_stamp &stamp)
{
    if (!every_writer_leased(fd)) {
        return false;
    }
    const int own = own_description(fd);
    if (own < 0) {
        return false;
    }
    // The first real-time signal: the program's own, which no one else is meant to send.
    if (!lease(own, SIGRTMIN)) {
        close(own);
        return false;
    }
    // Written between the mapping and the lease: the mapping was sized by another version.
    if (!(stamp_of(own) == stamp)) {
        leased_fd = -1;
        fcntl(own, F_SETLEASE, F_UNLCK);
        close(own);
        return false;
    }
    return true;
}

bool hold_unbroken()
{
    // The bytes of the block were read before the flag is: the handler runs on this thread.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return !lease_broken.load();
}

bool hold_stands()
{
    return !lease_broken.load() && fcntl(leased_fd.load(), F_GETLEASE) == F_RDLCK;
}

void begin_write_from_file()
{
    writing_from_file = true;
}

void end_write_from_file()
{
    writing_from_file = false;
    // A break that came during the write: given up now. (Given up twice, where the signal
    // came between these two lines, is no harm.)
    if (lease_broken.load()) {
        fcntl(leased_fd.load(), F_SETLEASE, F_UNLCK);
    }
}

bool writes_from_file_end_by_themselves(int fd)
{
    struct stat output = {};
    struct stat null_device = {};
    if (fstat(fd, &output) != 0) {
        return false;
    }
    return S_ISREG(output.st_mode) ||
           (S_ISCHR(output.st_mode) && stat("/dev/null", &null_device) == 0 &&
            output.st_rdev == null_device.st_rdev);
}

bool random_bytes(void *buffer, std::size_t length)
{
    auto *at = static_cast<unsigned char *>(buffer);
    while (length > 0) {
        const ssize_t got = getrandom(at, length, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        at += got;
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

void release_hold()
{
    const int fd = leased_fd.exchange(-1);
    if (fd >= 0) {
        close(fd); // which ends the lease
    }
    lease_broken = false;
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
