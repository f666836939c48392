// A region for a long input read as it comes, in huge pages: Linux's way of asking for them.
#include "region.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

// Fresh memory is most of what reading a pipe costs: each 4 KiB page of a buffer is a fault,
// a zeroing and, at exit, a free. A region that is reserved once, aligned to 2 MiB, advised
// to have huge pages and never moved takes one fault per 2 MiB instead (docs/benchmarks.md).

namespace
{

constexpr std::size_t huge_page = std::size_t{2} << 20;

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

} // namespace

// Not where huge pages are set to never, for the whole system or for this process; nor where
// free memory in blocks of their size is handed back to the hypervisor (free page reporting,
// which a virtual machine's balloon driver asks for), so that each fresh huge page costs the
// host a fault for every 4 KiB of it, which makes the region slower than the buffer.
bool region_pays()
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

// As large as memory and swap together, which no input held in memory can outgrow, and no
// more than half the address space, as a buffer doubled by realloc could get.
std::size_t region_length(std::uintmax_t memory)
{
    const auto most = static_cast<std::size_t>(std::min<std::uintmax_t>(memory, SIZE_MAX / 2 + 1));
    return (most + huge_page - 1) / huge_page * huge_page;
}

// Only what is made writable is claimed, as with realloc. Refused by an address-space limit
// or a full 32-bit address space.
bool reserve_region(region &r, std::size_t writable)
{
    struct sysinfo machine = {};
    if (sysinfo(&machine) != 0) {
        return false;
    }
    const std::size_t length =
        region_length((std::uintmax_t{machine.totalram} + machine.totalswap) * machine.mem_unit);
    if (length < writable) {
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
    char *const begin = start + lead;
    if (lead > 0) {
        munmap(start, lead);
    }
    munmap(begin + length, huge_page - lead);
    if (madvise(begin, length, MADV_HUGEPAGE) != 0 ||
        mprotect(begin, writable, PROT_READ | PROT_WRITE) != 0) {
        munmap(begin, length);
        return false;
    }
    r = {begin, length, writable};
    return true;
}

bool make_writable(region &r, std::size_t length)
{
    if (mprotect(r.begin + r.writable, length - r.writable, PROT_READ | PROT_WRITE) != 0) {
        return false;
    }
    r.writable = length;
    return true;
}

void release_region(region &r)
{
    munmap(r.begin, r.reserved);
    r = {};
}
