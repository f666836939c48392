/* The yardstick of whole_process.py under Wine: reads standard input to its end in 64 KiB
   blocks and drops it, the least that a program reading its input can cost there. On Windows
   it reads bytes with _read, in binary mode, as the programs do. */
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define read_block(buffer, size) _read(0, buffer, size)
#else
#include <unistd.h>
#define read_block(buffer, size) read(0, buffer, size)
#endif

int main(void)
{
    static char buffer[1 << 16];
    long count;
#ifdef _WIN32
    _setmode(0, _O_BINARY);
#endif
    do {
        count = (long)read_block(buffer, sizeof buffer);
    } while (count > 0);
    return count < 0;
}
