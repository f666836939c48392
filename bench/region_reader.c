/* A prototype that bounds a Windows run from a pipe from below: reads standard input to its
   end into one region of address space, reserved once and committed as it grows, doubling, a
   MiB a read, as the programs keep a pipe's input; nothing more. Timed against plain_reader.c,
   which drops each block it reads, it is what keeping the whole input costs under Wine. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>

int main(void)
{
    const size_t reserved = (size_t)1 << 29;
    const size_t most_read = (size_t)1 << 20;
    size_t committed = most_read;
    size_t size = 0;
    char *region = VirtualAlloc(NULL, reserved, MEM_RESERVE, PAGE_NOACCESS);
    if (region == NULL || VirtualAlloc(region, committed, MEM_COMMIT, PAGE_READWRITE) == NULL) {
        fputs("region_reader: no region\n", stderr);
        return 1;
    }
    _setmode(0, _O_BINARY);
    for (;;) {
        if (committed - size < most_read) {
            if (committed * 2 > reserved ||
                VirtualAlloc(region + committed, committed, MEM_COMMIT, PAGE_READWRITE) == NULL) {
                fputs("region_reader: input too long for the region\n", stderr);
                return 1;
            }
            committed *= 2;
        }
        const int count = _read(0, region + size, (unsigned)most_read);
        if (count < 0) {
            return 1;
        }
        if (count == 0) {
            return 0;
        }
        size += (size_t)count;
    }
}
