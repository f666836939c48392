// Standard input on Windows: read as bytes, a regular file mapped where the view fits.
#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{

// Room for at least this much before each read, so that reads come in large blocks.
constexpr std::size_t least_read = std::size_t{1} << 16;

// But no read is offered more room than this: under Wine a read costs in proportion to the
// room offered, and 200 MB from a pipe took 3.1 s offered the rest of the buffer each time,
// against 0.3 s offered a MiB.
constexpr std::size_t most_read = std::size_t{1} << 20;

// Text mode takes a Ctrl-Z for the end of a file's or a pipe's input; so does binary mode here.
constexpr char ctrl_z = '\x1a';

// A mapping is handed to the token scan this much at a time, each step searched for a Ctrl-Z
// as it is reached, so that little of what follows b is ever looked at.
constexpr std::size_t mapped_step = std::size_t{1} << 20;

HANDLE handle_of(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); // NOLINT(performance-no-int-to-ptr)
}

// The mapped bytes from bytes[0] to the end of the view.
std::size_t mapped_length(const input &in)
{
    return in.capacity - static_cast<std::size_t>(in.bytes - in.buffer);
}

// Ends in's input at its first Ctrl-Z from bytes[from] on, if it holds one. (Counted from
// bytes[from]: pointers more than 2 GiB apart have no difference in a 32-bit ptrdiff_t.)
void end_at_ctrl_z(input &in, std::size_t from)
{
    const void *found = std::memchr(in.bytes + from, ctrl_z, in.size - from);
    if (found != nullptr) {
        in.size =
            from + static_cast<std::size_t>(static_cast<const char *>(found) - (in.bytes + from));
        in.at_end = true;
    }
}

// A view of length bytes of mapping from start, where one fits. Where the system places none
// by itself, each free range's start is tried as well: a view may reach on from there into
// space that the system holds back from its own choice of place, yet gives out when asked by
// address. Wine does so: it places no view of more than 1,880 MiB, though one of 1,907 MiB
// (two 10^9-digit operands) fits from 0x7FFF0000.
void *map_view(HANDLE mapping, long long start, std::size_t length)
{
    const auto high = static_cast<DWORD>(start >> 32);
    const auto low = static_cast<DWORD>(start);
    void *view = MapViewOfFile(mapping, FILE_MAP_READ, high, low, length);
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const std::uintptr_t granularity = system.dwAllocationGranularity;
    const auto last = reinterpret_cast<std::uintptr_t>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION range = {};
    for (auto at = reinterpret_cast<std::uintptr_t>(system.lpMinimumApplicationAddress);
         view == nullptr && at < last &&
         VirtualQuery(reinterpret_cast<void *>(at), &range, sizeof range) != 0;) {
        const auto begin = reinterpret_cast<std::uintptr_t>(range.BaseAddress);
        if (range.State == MEM_FREE) {
            const std::uintptr_t base = (begin + granularity - 1) / granularity * granularity;
            view = MapViewOfFileEx(mapping, FILE_MAP_READ, high, low, length,
                                   reinterpret_cast<void *>(base));
        }
        if (range.RegionSize > UINTPTR_MAX - begin) {
            break; // the last range of the address space
        }
        at = begin + range.RegionSize;
    }
    return view;
}

// The file's size and last write time; a size of -1 where they cannot be had.
file_stamp stamp_of(HANDLE file)
{
    LARGE_INTEGER size = {};
    FILETIME written = {};
    if (GetFileSizeEx(file, &size) == 0 || GetFileTime(file, nullptr, nullptr, &written) == 0) {
        return {};
    }
    return {size.QuadPart,
            static_cast<long long>(
                ULARGE_INTEGER{{written.dwLowDateTime, written.dwHighDateTime}}.QuadPart)};
}

// Maps in's regular file from its offset to its end, where the view fits in the address
// space; in.mapped tells whether it was. Mapping instead of reading saves copying the whole
// input and touching fresh pages for it. Nothing of the view is read here: fill hands it on.
void map_file(input &in)
{
    const HANDLE file = handle_of(in.fd);
    const file_stamp stamp = stamp_of(file);
    // A size of 0 says nothing about what a read would give.
    if (in.offset < 0 || stamp.size <= in.offset) {
        return;
    }
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const long long start = in.offset - in.offset % system.dwAllocationGranularity;
    if (static_cast<unsigned long long>(stamp.size - start) > SIZE_MAX) {
        return; // larger than the address space: read as it comes
    }
    const auto length = static_cast<std::size_t>(stamp.size - start);
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping == nullptr) {
        return;
    }
    void *view = map_view(mapping, start, length);
    CloseHandle(mapping); // the view keeps it open
    if (view == nullptr) {
        return; // no room in the address space for it: read as it comes
    }
    in.mapped = true;
    in.stamp = stamp;
    in.buffer = static_cast<char *>(view);
    in.capacity = length;
    in.bytes = in.buffer + (in.offset - start);
}

// What the fault handler needs, set before it is installed.
const char *fault_line = nullptr;
unsigned fault_line_length = 0;
std::uintptr_t view_begin = 0;
std::uintptr_t view_end = 0;

// A read of the view that the file cannot serve (a file on a share that went away) raises
// EXCEPTION_IN_PAGE_ERROR; Wine, which lets a file be cut under a view, raises an access
// violation instead. Only a read inside the view is ours to explain: anything else goes on to
// whatever handles it otherwise.
LONG CALLBACK on_input_fault(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD &record = *exception->ExceptionRecord;
    const bool fault = record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
                       record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
    const ULONG_PTR read = 0;
    if (fault && record.NumberParameters >= 2 && record.ExceptionInformation[0] == read &&
        record.ExceptionInformation[1] >= view_begin && record.ExceptionInformation[1] < view_end) {
        _write(2, fault_line, fault_line_length);
        _exit(1);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

input::~input()
{
    if (mapped) {
        UnmapViewOfFile(buffer);
        return;
    }
    std::free(buffer);
}

void open_input(input &in, int fd, input_way way)
{
    in.fd = fd;
    // A console keeps text mode, and with it the console's own end of input.
    const DWORD type = GetFileType(handle_of(fd));
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
        return;
    }
    _setmode(fd, _O_BINARY);
    in.ends_at_ctrl_z = true;
    if (type == FILE_TYPE_DISK) {
        in.offset = _lseeki64(fd, 0, SEEK_CUR); // -1 where it has none
        // Where the files cannot be told apart (Wine cannot say for handles it was handed),
        // an output file is taken to be this one.
        const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        BY_HANDLE_FILE_INFORMATION file = {};
        BY_HANDLE_FILE_INFORMATION output = {};
        const bool told_apart = GetFileInformationByHandle(handle_of(fd), &file) != 0 &&
                                GetFileInformationByHandle(out, &output) != 0;
        in.file_is_output =
            GetFileType(out) == FILE_TYPE_DISK &&
            (!told_apart || (file.dwVolumeSerialNumber == output.dwVolumeSerialNumber &&
                             file.nFileIndexHigh == output.nFileIndexHigh &&
                             file.nFileIndexLow == output.nFileIndexLow));
    }
    if (way == input_way::mapped_if_possible) {
        map_file(in);
    }
}

reading fill(input &in)
{
    if (in.mapped) {
        const std::size_t from = in.size;
        in.size += std::min(mapped_step, mapped_length(in) - in.size);
        in.at_end = in.size == mapped_length(in);
        end_at_ctrl_z(in, from);
        return reading::ok;
    }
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
        const std::size_t room = std::min(in.capacity - in.size, most_read);
        const int count = _read(in.fd, in.buffer + in.size, static_cast<unsigned>(room));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return reading::failed;
        }
        in.size += static_cast<std::size_t>(count);
        in.at_end = count == 0;
        if (in.ends_at_ctrl_z) {
            end_at_ctrl_z(in, in.size - static_cast<std::size_t>(count));
        }
        return reading::ok;
    }
}

std::span<const char> finish_reading(input &in)
{
    // Nothing is lost but the rest for the next reader if this fails, so it is not reported.
    if (in.offset >= 0) {
        _lseeki64(in.fd, in.offset + static_cast<long long>(in.next), SEEK_SET);
    }
    return {in.bytes, in.next};
}

void end_run_on_input_fault(const input &in, const char *line)
{
    if (!in.mapped) {
        return;
    }
    fault_line = line;
    fault_line_length = static_cast<unsigned>(std::strlen(line));
    view_begin = reinterpret_cast<std::uintptr_t>(in.buffer);
    view_end = view_begin + in.capacity;
    // First in line, so that no other handler takes the fault for something of its own.
    AddVectoredExceptionHandler(1, on_input_fault);
}

bool input_file_changed(const input &in)
{
    if (!in.mapped) {
        return false;
    }
    const file_stamp now = stamp_of(handle_of(in.fd));
    return in.file_is_output ? now.size < in.stamp.size : !(now == in.stamp);
}
