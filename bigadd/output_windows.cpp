// Standard output and standard error on Windows.
#include "output.hpp"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <io.h>

// Output is written in binary mode, so the program writes the console's line end itself.
const char line_end[] = "\r\n";

void prepare_output()
{
    // Binary, as text mode would turn each line feed into CR LF itself, and slowly.
    _setmode(_fileno(stdout), _O_BINARY);
}

void write_error_line(const char *line)
{
    [[maybe_unused]] const int written = _write(2, line, static_cast<unsigned>(std::strlen(line)));
}
