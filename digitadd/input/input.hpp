// Standard input as one run of bytes, mapped or read, so that a long token is added where
// it lies, never copied.
#pragma once

#include "outcome.hpp"
#include "region.hpp"

#include <cstddef>
#include <span>

// How an input is held. The program takes the best the machine offers; tests pick each way.
enum class input_way {
    best,             // a regular file mapped where it can be; else read, into a region past
                      // a few MiB where the machine makes that pay
    read,             // read as it comes, into a buffer that doubles
    read_into_region, // read as it comes, into a region past a few MiB whatever the machine
};

// Past this much, what is read as it comes goes into a region where that pays: one huge
// page. Less is held in the buffer, so that a short run reserves and touches nothing more.
constexpr std::size_t region_from = std::size_t{2} << 20;

// Where the bytes are held, as tests ask.
enum class holding { buffer, region, mapping };

// What a file's status tells of its contents: its size, the time it was last written, and
// the time its status last changed, which a write moves too and which no user can set back.
struct file_stamp {
    long long size = -1;
    long long written = 0;
    long long status_changed = 0;
    bool operator==(const file_stamp &) const = default;
};

// Standard input. The bytes held so far, bytes()[0, size()), may move while reading goes on:
// hold offsets into them, never pointers, until finish() hands them out for good.
class input
{
  public:
    input() = default;
    input(const input &) = delete;
    input &operator=(const input &) = delete;
    ~input();

    // Reads the descriptor fd from its current offset. Nothing can fail here: failures show
    // when the input is read.
    void open(int fd, input_way way = input_way::best);

    // Holds more of the input, reading what is there and waiting only when nothing is; at the
    // end of input, at_end() is true from then on. Gives read_failed, with the failed read's
    // errno, or no_memory where the input does not fit.
    outcome fill();

    [[nodiscard]] const char *bytes() const { return bytes_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool at_end() const { return at_end_; }

    // The bytes held from p on are of no use: a read input drops them, though they still
    // count for the file's offset, and holds what it reads next from p on. A mapped one keeps
    // them, as they cost no memory of the program's.
    void drop_from(std::size_t p);

    // The bytes before p are used; the next reader of the file gets what follows.
    void use(std::size_t p) { used_ = p; }
    [[nodiscard]] std::size_t used() const { return used_; }

    // Ends the reading: leaves a regular file's offset just after the bytes used, so that the
    // next reader of the file gets the rest, and gives the bytes used, which stay where they
    // are from now on. (A pipe or terminal cannot be given bytes back.)
    std::span<const char> finish();

    // Whether the input is a mapped file that has been written or cut since it was mapped:
    // bytes read from the mapping may then be of no one version of the file (past a new end,
    // in the last page, they read as zero bytes). A write in the same tick of the file
    // system's clock as the mapping, at the very start, can go unseen.
    [[nodiscard]] bool changed() const;

    // From now on a fault in reading the mapping (the file was cut under it, or on Windows
    // the share it lies on went away) ends the run with line on standard error and status 1.
    // Any other fault keeps its default action.
    void end_run_on_fault(const char *line) const;

    [[nodiscard]] holding held_in() const;
    // The memory that holds the bytes: the whole mapping, the region's writable part or the
    // buffer.
    [[nodiscard]] std::span<const char> storage() const { return {buffer_, capacity_}; }

  private:
    outcome make_room();
    void hand_on_mapping();

    int fd_ = 0;
    input_way way_ = input_way::best;
    const char *bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    bool at_end_ = false;
    // Windows: a file or pipe, read as bytes, whose input a Ctrl-Z (0x1A) ends.
    bool ends_at_ctrl_z_ = false;
    // Where bytes_[0] lies in the file, when input is a regular file; else -1.
    long long offset_ = -1;
    // Bytes read and dropped before bytes_[used_], for the file's offset.
    long long dropped_ = 0;
    bool mapped_ = false;
    std::size_t mapped_length_ = 0; // from bytes_ to the mapping's end
    file_stamp stamp_;              // when mapped: the file's as it was mapped
    char *buffer_ = nullptr;        // with room for capacity_ bytes; when mapped, the whole mapping
    std::size_t capacity_ = 0;
    region region_; // reserved where the bytes moved into one
};
