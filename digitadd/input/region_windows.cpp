// A region for a long input read as it comes, on Windows: address space reserved once and
// committed a part at a time.
#include "region.hpp"

#include <windows.h>

// A buffer doubled by copying needs its old and new sizes at once, and is copied at each
// doubling: the address space holds an input of a third of it, and every byte is written
// twice. Reserved in one piece, the input can take nearly all of the largest free range, and
// no byte of it moves (docs/windows.md).

namespace
{

// Left unreserved, so that what the run allocates next (the C runtime's heap and stdio,
// Windows' own needs) finds room even where the largest free range is the only large one.
constexpr std::size_t left_free = std::size_t{64} << 20;

bool can_reserve(std::size_t length)
{
    void *const trial = VirtualAlloc(nullptr, length, MEM_RESERVE, PAGE_NOACCESS);
    if (trial == nullptr) {
        return false;
    }
    VirtualFree(trial, 0, MEM_RELEASE);
    return true;
}

// The length of the largest range the system reserves where it chooses the place, to within
// its allocation granularity. Found by trying, not from VirtualQuery: Wine shows the upper
// half of the address space, which it holds back from Linux, as reserved, yet reserves from
// it when asked.
std::size_t largest_reservation()
{
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const std::size_t granularity = system.dwAllocationGranularity;
    const auto first = reinterpret_cast<std::size_t>(system.lpMinimumApplicationAddress);
    const auto last = reinterpret_cast<std::size_t>(system.lpMaximumApplicationAddress);
    // Counted in granules: fits granules fit, too_many do not.
    std::size_t fits = 0;
    std::size_t too_many = (last - first) / granularity + 1;
    while (too_many - fits > 1) {
        const std::size_t granules = fits + (too_many - fits) / 2;
        (can_reserve(granules * granularity) ? fits : too_many) = granules;
    }
    return fits * granularity;
}

} // namespace

// Reading into the region costs only the commits, one at each doubling, where the buffer
// copies itself at each: it pays everywhere.
bool region_pays()
{
    return true;
}

bool reserve_region(region &r, std::size_t writable)
{
    const std::size_t largest = largest_reservation();
    if (largest < left_free || largest - left_free < 2 * writable) {
        return false;
    }
    const std::size_t length = largest - left_free;
    void *const reservation = VirtualAlloc(nullptr, length, MEM_RESERVE, PAGE_NOACCESS);
    if (reservation == nullptr) {
        return false;
    }
    char *const begin = static_cast<char *>(reservation);
    if (VirtualAlloc(begin, writable, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        VirtualFree(begin, 0, MEM_RELEASE);
        return false;
    }
    r = {begin, length, writable};
    return true;
}

// Refused where the system's commit limit (memory and page file) is reached.
bool make_writable(region &r, std::size_t length)
{
    if (VirtualAlloc(r.begin + r.writable, length - r.writable, MEM_COMMIT, PAGE_READWRITE) ==
        nullptr) {
        return false;
    }
    r.writable = length;
    return true;
}

void release_region(region &r)
{
    VirtualFree(r.begin, 0, MEM_RELEASE);
    r = {};
}
