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

// Holds the regular file fd against writers until the run ends, where the system will: on
// Linux a read lease, which a writer's open or truncate breaks (the lease is given up at once,
// and still_held is false from then on), on Windows a handle that lets no one open it for
// writing. False where the system will not: a writer has the file open or mapped, or it is
// not the user's own, or its file system grants no leases, or (Windows) it has no name.
bool hold_against_writers(int fd);

// Whether the hold that hold_against_writers took still stands.
bool still_held(int fd);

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
