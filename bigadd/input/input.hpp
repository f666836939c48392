// Standard input as one run of bytes, mapped or read, so that a long token is added where
// it lies, and the answer to whether what the run read of it is still one version.
#pragma once

#include "checked_reads.hpp"
#include "input_result.hpp"
#include "region.hpp"
#include "version_gate.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

// How an input is read. The program takes the best the machine offers; tests pick each way.
enum class input_way {
    best,             // a regular file mapped where it can be, held against writers where the
                      // system will, else read through checked copies; else read, into a
                      // region past 2 MiB where the machine makes that pay
    read,             // read as it comes, into a buffer that doubles
    read_into_region, // read as it comes, into a region past 2 MiB whatever the machine
    map_unheld,       // a regular file mapped and read through checked copies, as where the
                      // system will not hold it, whether or not it would
};

// Past this much, what is read as it comes goes into a region where that pays: one huge
// page. Less is kept in the buffer, so that a short run reserves and touches nothing more.
constexpr std::size_t region_from = std::size_t{2} << 20;

// Where the bytes are kept, as tests ask: a mapping held against writers, or one that the
// system would not hold, whose bytes are read through checked copies.
enum class where_kept { buffer, region, held_file, checked_file };

// The bytes that finish() hands out: those used, and where the file is mapped but not held
// against writers, the fingerprints of the blocks the token scan read of them; null where the bytes
// stay as they are.
struct input_bytes {
    std::span<const char> bytes;
    const block_fingerprints *fingerprints = nullptr;
    version_gate *gate = nullptr; // the input's, which every block of output asks

    // The operand of length bytes at offset begin of them.
    [[nodiscard]] operand_bytes operand(std::size_t begin, std::size_t length) const
    {
        return {bytes.data() + begin, length, fingerprints, begin, gate};
    }
};

// The bytes [begin, begin + length) of those finish() hands out.
struct byte_run {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// What a file's status tells of its contents: its size, the time it was last written, and
// the time its status last changed, which a write moves too and which no user can set back.
struct file_stamp {
    long long size = -1;
    long long written = 0;
    long long status_changed = 0;
    bool operator==(const file_stamp &) const = default;
};

// Standard input. The bytes read so far, [0, size()), may move while reading goes on: hold
// offsets into them, never pointers, until finish() hands them out for good.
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
    input_result fill();

    // The bytes from offset p to size(), for p at or past where the last fill() began: a
    // mapping that is not held is handed out a copy at a time, which the scan reads, so that
    // the fingerprints are of the bytes it read.
    [[nodiscard]] const char *at(std::size_t p) const
    {
        return checked_ ? window_ + (p - window_from_) : bytes_ + p;
    }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool at_end() const { return at_end_; }

    // The bytes kept from p on are of no use: a read input drops them, though they still
    // count for the file's offset, and holds what it reads next from p on. A mapped one keeps
    // them, as they cost no memory of the program's.
    void drop_from(std::size_t p);

    // The bytes before p are used; the next reader of the file gets what follows.
    void use(std::size_t p) { used_ = p; }
    [[nodiscard]] std::size_t used() const { return used_; }

    // Ends the reading: leaves a regular file's offset just after the bytes used, so that the
    // next reader of the file gets the rest, and gives the bytes used, which stay where they
    // are from now on. (A pipe or terminal cannot be given bytes back.) Before any output is
    // made of them, the gate is set for what was read: through checked copies, every block
    // the scan read is compared again with its fingerprint, and the file's size with the mapping's,
    // so that the bytes the scan read were all there at once, in one version, between its
    // last first read and the first of these; read as it came, the file's stamp is compared.
    //
    // But for the blocks that hold bytes of the runs read_first: the caller reads those runs
    // first, through checked copies, from their first byte on, and writes each block as it is
    // read, before it writes anything else made of the input (bigadd's echo). Each block is then
    // compared as it is read, before anything made of it is written, so it need not be here
    // too; one_version_at_end compares whatever of them was not read. Reads of them before
    // (bigadd's sum) only compare them sooner. A caller whose first byte of output depends on
    // where the runs end, as a sum's does, reads them in no such order and passes none.
    input_bytes finish(std::span<const byte_run> read_first = {});

    // The bytes read so far, as finish() would give them, the reading left as it is: for tests.
    [[nodiscard]] input_bytes bytes();

    // Whether what the run has read is still one version: asked before each block of output.
    [[nodiscard]] version_gate &gate() { return gate_; }

    // The same, asked before status 0 and before a failure is told, which a change explains:
    // what was read is compared again first, as finish() does, where it has not been, and
    // every block left to the caller's reads that they did not compare.
    [[nodiscard]] bool one_version_at_end();

    // From now on a fault in reading the mapping (the file was cut under it, or on Windows
    // the share it lies on went away) ends the run with line on standard error and status 1.
    // Any other fault keeps its default action.
    void end_run_on_fault(const char *line) const;

    [[nodiscard]] where_kept kept_in() const;
    // The memory that holds the bytes: the whole mapping, the region's writable part or the
    // buffer.
    [[nodiscard]] std::span<const char> storage() const { return {buffer_, capacity_}; }

  private:
    input_result make_room();
    input_result hand_on_mapping();
    input_result copy_step(std::size_t from, std::size_t count);
    void compare_what_was_read(std::span<const byte_run> read_first = {});
    [[nodiscard]] bool scanned_blocks_unchanged(std::span<const byte_run> read_first);
    [[nodiscard]] bool same_size() const;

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
    bool stamped_ = false;     // a regular file read as it comes, other than the output
    bool stamp_taken_ = false; // stamped: as its first read began
    bool held_ = false;        // mapped and held against every writer by the system
    bool checked_ = false;     // mapped and not held: read through copies, each block fingerprinted
    std::size_t mapped_length_ = 0;  // from bytes_ to the mapping's end
    char *window_ = nullptr;         // when checked: the copy of the bytes last handed on
    std::size_t window_from_ = 0;    // the offset of window_[0]
    fingerprint_key *key_ = nullptr; // when checked: the run's key of the fingerprints
    block_fingerprint *fingerprints_ =
        nullptr;                       // when checked: a fingerprint for each block copied so far
    std::size_t fingerprint_room_ = 0; // fingerprints_'s room, in fingerprints
    block_fingerprints block_fingerprints_;
    file_stamp stamp_; // mapped: the file's as it was opened; stamped: as read began
    version_gate gate_;
    bool compared_ = false; // what was read compared again, and the gate set by it
    // When checked, from finish() on: whether each block the scan read has been compared again
    // (by finish() or by a reader); null where there was no memory for it, and all were compared.
    bool *compared_blocks_ = nullptr;
    bool left_to_readers_ = false; // some blocks were left to the caller's reads
    char *buffer_ = nullptr;       // with room for capacity_ bytes; when mapped, the whole mapping
    std::size_t capacity_ = 0;
    region region_; // reserved where the bytes moved into one
};
