// A Windows writer of another program's input, for the tests under Wine, where only a Windows
// process meets the share modes: opens a file for writing, or toggles a byte through a view.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace
{

// Status 0: opened; 2: refused, another handle keeps writers out; 1: any other failure.
int try_open(const wchar_t *path)
{
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        std::printf("refused: error %lu\n", error);
        return error == ERROR_SHARING_VIOLATION ? 2 : 1;
    }
    CloseHandle(file);
    std::printf("opened\n");
    return 0;
}

// Maps the file writable, closes its handles, so that only the view has it open, says so,
// and for the given seconds turns the digit at offset into the one five from it and back,
// as fast as it can; puts the digit back at the end.
int toggle(const wchar_t *path, unsigned long long offset, unsigned long long seconds)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot open: error %lu\n", GetLastError());
        return 1;
    }
    LARGE_INTEGER size = {};
    const HANDLE mapping =
        GetFileSizeEx(file, &size) != 0 && offset < static_cast<unsigned long long>(size.QuadPart)
            ? CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr)
            : nullptr;
    void *view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
    const DWORD error = GetLastError();
    if (mapping != nullptr) {
        CloseHandle(mapping);
    }
    CloseHandle(file);
    if (view == nullptr) {
        std::printf("cannot map: error %lu\n", error);
        return 1;
    }
    volatile char *byte = static_cast<char *>(view) + offset;
    const char digit = *byte;
    if (digit < '0' || digit > '9') {
        std::printf("not a digit at %llu\n", offset);
        return 1;
    }
    const auto other = static_cast<char>('0' + (digit - '0' + 5) % 10);
    std::printf("view\n");
    std::fflush(stdout);
    unsigned long long toggles = 0;
    const ULONGLONG end = GetTickCount64() + seconds * 1000;
    while (GetTickCount64() < end) {
        for (int i = 0; i < 1000; ++i) {
            *byte = *byte == digit ? other : digit;
        }
        toggles += 1000;
    }
    *byte = digit;
    UnmapViewOfFile(view);
    std::printf("%llu toggles\n", toggles);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"open") == 0) {
        return try_open(argv[2]);
    }
    if (argc == 5 && std::wcscmp(argv[1], L"toggle") == 0) {
        return toggle(argv[2], std::wcstoull(argv[3], nullptr, 10),
                      std::wcstoull(argv[4], nullptr, 10));
    }
    std::fprintf(stderr, "usage: file_writer open FILE | toggle FILE OFFSET SECONDS\n");
    return 1;
}
