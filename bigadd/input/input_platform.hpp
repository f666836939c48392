// What the input asks of the platform: the calls that read, map, seek and look at a file.
#pragma once

#include "input.hpp"

#include <cstddef>

// What the platform tells of standard input when it is opened.
struct input_file {
    bool regular = false; // a regular file, whose offset and status mean something
    long long offset = -1;
    file_stamp stamp;
    bool is_output = false;      // the same file as standard output
    bool ends_at_ctrl_z = false; // Windows: read as bytes, a Ctrl-Z ends it
};

struct mapping {
    char *begin = nullptr;
    std::size_t length = 0;
    std::size_t lead = 0; // bytes before the offset, which the mapping's alignment takes in
};

input_file examine_input(int fd);

// Holds the regular file fd against writers until the run ends, where the system will and
// its hold binds every process that can change the file's bytes, and gives whether it did.
// Linux: a read lease on a description of the program's own, its break told by a signal of
// the program's own, on the local file systems whose every writer is a writer of this file
// (not overlayfs, FUSE or a network file system, whose layers or servers others write). Windows:
// a handle that lets no one open the file for writing, trusted only outside Wine, where Linux
// processes ignore it. False too where the file's stamp, once held, is not stamp, by which it
// was mapped, and where the system will not hold it: a writer has it open or mapped, it is
// not the user's own, or its file system grants no leases.
bool hold_against_writers(int fd, const file_stamp &stamp);

// Whether no writer has broken the hold yet, as its signal told: one flag, read a block. The
// hold is given up as soon as it is broken, so that the writer waits no longer; its change
// comes after the flag is set.
bool hold_unbroken();

// Whether the hold stands, the system asked: a hold taken back unseen after its break time
// reads as none.
bool hold_stands();

// Around a write made from where the held file's bytes lie, which reads them only as it
// writes: a break meanwhile is noted at once, but the hold is given up only as the write
// ends, so that the writer's change comes after it.
void begin_write_from_file();
void end_write_from_file();

// Whether a write to the descriptor fd from where a held file's bytes lie may hold a writer
// that breaks the hold only as long as the write takes, not until a reader reads: nothing can
// break the hold (Windows), or fd is a regular file or the null device.
bool writes_from_file_end_by_themselves(int fd);

// Fills the length bytes at buffer from the system's random source: false where it gives
// nothing, errno telling why.
bool random_bytes(void *buffer, std::size_t length);

// Ends the hold and closes what it took, as the input that took it is done with: a process
// that opens many inputs (the tests) leaves none behind.
void release_hold();

// Maps fd from offset to the end that stamp gives, where the mapping fits; false where not.
bool map_input(int fd, long long offset, const file_stamp &stamp, mapping &m);
void unmap_input(const mapping &m);

// Reads at most room bytes into buffer: the count read, 0 at the end of input, or -1 with
// errno telling why.
long long read_input(int fd, char *buffer, std::size_t room);

// Sets fd's offset; nothing is lost but the rest for the next reader if this fails.
void seek_input(int fd, long long offset);

// The file's stamp as its status tells it now; a size of -1 where it cannot be had.
file_stamp stamp_of(int fd);

// Ends the run with line and status 1 on a fault reading [begin, begin + length).
void end_run_on_mapping_fault(const char *begin, std::size_t length, const char *line);
