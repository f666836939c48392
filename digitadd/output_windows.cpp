// Standard output and standard error on Windows.
#include "output.hpp"

#include "input/block_fingerprint.hpp"
#include "outcome.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace
{

// The buffer that a console's output is gathered in: as long as the streamed sum's blocks,
// so that each of them goes out in one write. Static, so that it needs no memory of the heap.
constexpr std::size_t console_block = std::size_t{1} << 16;
static_assert(console_block == fingerprint_block,
              "the streamed sum writes a block of fingerprint_block");
char console_buffer[console_block];

} // namespace

void prepare_output()
{
    // Binary, as text mode would turn each line feed into CR LF itself, and slowly.
    _setmode(_fileno(stdout), _O_BINARY);
    // The C runtime leaves standard output unbuffered on a console (on any character
    // device), and writes the part of a write short of a whole 4 KiB one byte at a time, each
    // byte a call into the console (how many: docs/benchmarks.md, "A console's writes"). With a
    // full buffer it writes in blocks; finish_run flushes it at the end.
    if (_isatty(_fileno(stdout)) != 0) {
        std::setvbuf(stdout, console_buffer, _IOFBF, console_block);
    }
}

void write_error_line(const char *line)
{
    [[maybe_unused]] const int written = _write(2, line, static_cast<unsigned>(std::strlen(line)));
}

int failed_write_cause(int error)
{
    // Asked first, before any other call can move it. The reader of a pipe has gone: Windows
    // says ERROR_NO_DATA or ERROR_BROKEN_PIPE, Wine ERROR_PIPE_NOT_CONNECTED, and the C
    // runtime turns the first and the last into EINVAL, which tells the user nothing.
    const DWORD system_error = GetLastError();
    const bool reader_gone = system_error == ERROR_NO_DATA || system_error == ERROR_BROKEN_PIPE ||
                             system_error == ERROR_PIPE_NOT_CONNECTED;
    return error == EINVAL && reader_gone ? EPIPE : error;
}
