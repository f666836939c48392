// Standard input as one run of bytes, mapped or read, so that no long token is copied.
#pragma once

#include <cstddef>
#include <span>

enum class reading { ok, failed, no_memory };

// How open_input takes its input: a regular file mapped where it can be, or every input read
// as it comes, as a pipe is (so that tests can try both on one file).
enum class input_way { mapped_if_possible, read };

// A file's size and the time it was last written, as its status tells them.
struct file_stamp {
    long long size = -1;
    long long written = 0;
    bool operator==(const file_stamp &) const = default;
};

// Standard input. bytes[0, size) is what is mapped (on Windows: as far as fill has handed it
// on) or has been read; next is the first byte not yet used. While reading goes on, a fill
// may move bytes: hold offsets into it, never pointers, until finish_reading hands out the
// bytes for good.
struct input {
    int fd = 0;
    const char *bytes = nullptr;
    std::size_t size = 0;
    std::size_t next = 0;
    bool at_end = false; // end of input, once seen, is final
    // Windows: a file or pipe, read in binary mode, whose input a Ctrl-Z (0x1A) ends.
    bool ends_at_ctrl_z = false;
    // Where bytes[0] lies in the file, when input is a regular file; else -1.
    long long offset = -1;
    bool mapped = false;
    file_stamp stamp; // when mapped: the file's as it was mapped
    // Whether standard output is the same file, whose own writes then move its time.
    bool file_is_output = false;
    char *buffer = nullptr; // bytes, with room for capacity (when mapped: the whole mapping)
    std::size_t capacity = 0;
    // When the bytes read are in a region of their own rather than from malloc: its length,
    // of which capacity is writable. Else 0.
    std::size_t reserved = 0;

    input() = default;
    input(const input &) = delete;
    input &operator=(const input &) = delete;
    ~input();
};

// Makes in read the descriptor fd from its current offset. Nothing can fail here: failures
// show when the input is read.
void open_input(input &in, int fd, input_way way = input_way::mapped_if_possible);

// Reads what is there after the bytes held, growing the buffer where it has too little room;
// waits only when nothing is there. Sets at_end at the end of input. Gives failed on a read
// error, with errno telling why, and no_memory when the input does not fit.
reading fill(input &in);

// Ends the reading: leaves a regular file's offset just after the bytes used, so that the
// next reader of the file gets the rest, and returns the bytes read, which stay where they
// are from now on. (A pipe or terminal cannot be given bytes back.)
std::span<const char> finish_reading(input &in);

// From now on a fault in reading in's mapping (the file was cut under it, or on Windows the
// share it lies on went away) ends the run with line on standard error and status 1. Any
// other fault keeps its default action.
void end_run_on_input_fault(const input &in, const char *line);

// Whether in is a mapped file that has been written or cut since it was mapped, as its size
// and the time it was last written tell: bytes read from the mapping may then be of no one
// version of the file (past a new end, in the last page, they read as zero bytes). A write in
// the same tick of the file system's clock as the mapping, at the very start, can go unseen;
// where the file is standard output too, whose writes go after the bytes read, only a cut.
bool input_file_changed(const input &in);
