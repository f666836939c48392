// Writing the prompts on Windows: a console is given them as wide characters.
#include "prompt.hpp"

#include <cstdio>
#include <cstring>

#include <windows.h>

namespace
{

constexpr unsigned gbk_code_page = 936;

// A console on another code page would show the GBK bytes as other characters; its wide
// output shows the text itself on every code page. (On code page 936 the bytes would do as
// well, but the C runtime may recode bytes bound for a console: Wine's shows them as Latin-1.)
// Returns false where standard output is no console or the wide output fails.
bool write_to_console(const char *prompt)
{
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode) == 0) {
        return false;
    }
    wchar_t wide[64];
    const int length = MultiByteToWideChar(gbk_code_page, MB_ERR_INVALID_CHARS, prompt,
                                           static_cast<int>(std::strlen(prompt)), wide, 64);
    DWORD written = 0;
    return length > 0 &&
           WriteConsoleW(console, wide, static_cast<DWORD>(length), &written, nullptr) != 0;
}

// Whether standard output is a file on disk, which no one reads while the program waits.
bool output_is_file()
{
    return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_DISK;
}

} // namespace

bool write_prompt(const char *prompt)
{
    if (output_is_file()) {
        return std::fputs(prompt, stdout) >= 0;
    }
    // Whatever stdio holds goes first, so that the console shows everything in order.
    if (std::fflush(stdout) != 0) {
        return false;
    }
    if (write_to_console(prompt)) {
        return true;
    }
    return std::fputs(prompt, stdout) >= 0 && std::fflush(stdout) == 0;
}
