// Standard input on Windows: the calls that read, map, seek, hold and look at a file, and
// the exception handler for a view.
#include "input_platform.hpp"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <bcrypt.h>

namespace
{

HANDLE handle_of(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); // NOLINT(performance-no-int-to-ptr)
}

file_stamp stamp_from(HANDLE file)
{
    LARGE_INTEGER size = {};
    FILE_BASIC_INFO times = {};
    if (GetFileSizeEx(file, &size) == 0 ||
        GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times) == 0) {
        return {};
    }
    return {size.QuadPart, times.LastWriteTime.QuadPart, times.ChangeTime.QuadPart};
}

// The volume and the file's identity on it, as 24 bytes; false where the system cannot say.
// The 128-bit identity where the system keeps one (Wine gives it for handles it was handed,
// where it gives no file index), else the volume's serial and the 64-bit file index.
bool identify(HANDLE file, unsigned char (&id)[24])
{
    FILE_ID_INFO info = {};
    if (GetFileInformationByHandleEx(file, FileIdInfo, &info, sizeof info) != 0) {
        std::memcpy(id, &info.VolumeSerialNumber, 8);
        std::memcpy(id + 8, &info.FileId, 16);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION old = {};
    if (GetFileInformationByHandle(file, &old) == 0) {
        return false;
    }
    std::memset(id, 0, sizeof id);
    std::memcpy(id, &old.dwVolumeSerialNumber, 4);
    std::memcpy(id + 8, &old.nFileIndexHigh, 4);
    std::memcpy(id + 12, &old.nFileIndexLow, 4);
    return true;
}

// Whether the two handles are of one file. Where that cannot be told they are taken for two:
// a mapped input that is standard output too then shows as changed when it is written, which
// ends the run with a message, never with a wrong sum.
bool same_file(HANDLE a, HANDLE b)
{
    unsigned char ia[24];
    unsigned char ib[24];
    return identify(a, ia) && identify(b, ib) && std::memcmp(ia, ib, sizeof ia) == 0;
}

// A view of length bytes of mapping from start, where one fits. Where the system places none
// by itself, each free range's start is tried as well: a view may reach on from there into
// space that the system holds back from its own choice of place, yet gives out when asked by
// address. Wine does so: a view asked for at the start of the free range just below 2 GiB
// can be larger than any it places by itself.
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

// What the exception handler needs, set before it is installed; lock-free, so that the
// handler never waits.
std::atomic<const char *> fault_line{nullptr};
std::atomic<DWORD> fault_line_length{0};
std::atomic<std::uintptr_t> view_begin{0};
std::atomic<std::uintptr_t> view_end{0};
static_assert(std::atomic<const char *>::is_always_lock_free);
static_assert(std::atomic<DWORD>::is_always_lock_free);
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free);

// A read of the view that the file cannot serve (a file on a share that went away) raises
// EXCEPTION_IN_PAGE_ERROR; Wine, which lets a file be cut under a view, raises an access
// violation instead. Only a read inside the view is ours to explain: anything else goes on to
// whatever handles it otherwise. The system's own calls, not the C runtime's, which may wait
// on a lock that the faulting thread holds.
LONG CALLBACK on_input_fault(EXCEPTION_POINTERS *exception)
{
    const EXCEPTION_RECORD &record = *exception->ExceptionRecord;
    const bool fault = record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR ||
                       record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION;
    const ULONG_PTR read = 0;
    if (fault && record.NumberParameters >= 2 && record.ExceptionInformation[0] == read &&
        record.ExceptionInformation[1] >= view_begin.load() &&
        record.ExceptionInformation[1] < view_end.load()) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), fault_line.load(), fault_line_length.load(),
                  &written, nullptr);
        ExitProcess(1);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

input_file examine_input(int fd)
{
    input_file file;
    // A console keeps text mode, and with it the console's own end of input.
    const HANDLE handle = handle_of(fd);
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE) {
        return file;
    }
    // Text mode takes a Ctrl-Z for the end of a file's or a pipe's input; so does binary
    // mode here.
    _setmode(fd, _O_BINARY);
    file.ends_at_ctrl_z = true;
    if (type != FILE_TYPE_DISK) {
        return file;
    }
    file.regular = true;
    file.offset = _lseeki64(fd, 0, SEEK_CUR); // -1 where it has none
    file.stamp = stamp_from(handle);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    file.is_output = GetFileType(out) == FILE_TYPE_DISK && same_file(handle, out);
    return file;
}

namespace
{

// The handle that holds the file against writers, taken once; it stays open until the process
// ends.
HANDLE take_hold(int fd)
{
    // A second handle that shares the file with readers only: refused while any handle or
    // view has it open for writing (this process's own too), and while it is open, no one
    // can open it for writing.
    const HANDLE input = handle_of(fd);
    HANDLE held = ReOpenFile(input, GENERIC_READ, FILE_SHARE_READ, 0);
    if (held != INVALID_HANDLE_VALUE) {
        return held;
    }
    // A handle that cannot be opened again (Wine's, for a file the Unix shell redirected) may
    // still have a name to open it by. Static, not on the stack: the longest path is 64 KiB.
    static wchar_t path[32768];
    const DWORD length =
        GetFinalPathNameByHandleW(input, path, std::size(path), FILE_NAME_NORMALIZED);
    if (length == 0 || length >= std::size(path)) {
        return INVALID_HANDLE_VALUE;
    }
    held = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    // The name may have been given to another file meanwhile.
    if (held != INVALID_HANDLE_VALUE && !same_file(held, input)) {
        CloseHandle(held);
        return INVALID_HANDLE_VALUE;
    }
    return held;
}

// Whether this is Wine, whose share modes bind Windows processes only: a Linux process writes
// the file whatever handle is open on it.
bool under_wine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The handle of the hold, kept until the input is done with.
HANDLE hold_handle = INVALID_HANDLE_VALUE;

} // namespace

bool hold_against_writers(int fd, const file_stamp &stamp)
{
    // Taken under Wine too, where it keeps Windows writers out, though the run does not
    // trust it.
    const HANDLE held = take_hold(fd);
    if (held == INVALID_HANDLE_VALUE) {
        return false;
    }
    hold_handle = held;
    // Written between the mapping and the hold: the mapping was sized by another version.
    return !under_wine() && stamp_from(held) == stamp;
}

// Nothing can take the handle's share mode back, and nothing breaks it.
bool hold_unbroken()
{
    return true;
}

bool hold_stands()
{
    return true;
}

void begin_write_from_file() {}

void end_write_from_file() {}

bool writes_from_file_end_by_themselves(int /*fd*/)
{
    return true;
}

bool random_bytes(void *buffer, std::size_t length)
{
    const NTSTATUS status =
        BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(length),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status)) {
        errno = EIO;
        return false;
    }
    return true;
}

void release_hold()
{
    if (hold_handle != INVALID_HANDLE_VALUE) {
        CloseHandle(hold_handle);
        hold_handle = INVALID_HANDLE_VALUE;
    }
}

bool map_input(int fd, long long offset, const file_stamp &stamp, mapping &m)
{
    // A size of 0 says nothing about what a read would give.
    if (stamp.size <= offset) {
        return false;
    }
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const long long start = offset - offset % system.dwAllocationGranularity;
    if (static_cast<unsigned long long>(stamp.size - start) > SIZE_MAX) {
        return false; // larger than the address space: read as it comes
    }
    const auto length = static_cast<std::size_t>(stamp.size - start);
    const HANDLE file_mapping =
        CreateFileMappingW(handle_of(fd), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (file_mapping == nullptr) {
        return false;
    }
    void *view = map_view(file_mapping, start, length);
    CloseHandle(file_mapping); // the view keeps it open
    if (view == nullptr) {
        return false; // no room in the address space for it: read as it comes
    }
    m = {static_cast<char *>(view), length, static_cast<std::size_t>(offset - start)};
    return true;
}

void unmap_input(const mapping &m)
{
    UnmapViewOfFile(m.begin);
}

long long read_input(int fd, char *buffer, std::size_t room)
{
    return _read(fd, buffer, static_cast<unsigned>(room));
}

void seek_input(int fd, long long offset)
{
    _lseeki64(fd, offset, SEEK_SET);
}

file_stamp stamp_of(int fd)
{
    return stamp_from(handle_of(fd));
}

void end_run_on_mapping_fault(const char *begin, std::size_t length, const char *line)
{
    fault_line = line;
    fault_line_length = static_cast<DWORD>(std::strlen(line));
    view_begin = reinterpret_cast<std::uintptr_t>(begin);
    view_end = view_begin + length;
    // First in line, so that no other handler takes the fault for something of its own.
    AddVectoredExceptionHandler(1, on_input_fault);
}
