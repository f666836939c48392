// Standard output and standard error on Windows.
#include "output.hpp"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <io.h>

namespace
{

// The buffer that a console's output is gathered in: as long as the streamed sum's blocks,
// so that each of them goes out in one write. Static, so that it needs no memory of the heap.
constexpr std::size_t console_block = std::size_t{1} << 16;
char console_buffer[console_block];

} // namespace

void prepare_output()
{
    // Binary, as text mode would turn each line feed into CR LF itself, and slowly.
    _setmode(_fileno(stdout), _O_BINARY);
    // The C runtime leaves standard output unbuffered on a console (on any character
    // device), and writes the part of a write short of a whole 4 KiB one byte at a time: a run
    // on two 4000-digit operands made 4,001 writes to Wine's console. With a full buffer it
    // writes in blocks; finish_run flushes it at the end.
    if (_isatty(_fileno(stdout)) != 0) {
        std::setvbuf(stdout, console_buffer, _IOFBF, console_block);
    }
}

void write_error_line(const char *line)
{
    [[maybe_unused]] const int written = _write(2, line, static_cast<unsigned>(std::strlen(line)));
}
