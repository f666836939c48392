// The input's bytes read again after the token scan: where they lie, or, where the system
// would not hold the file against writers, through copies checked against the scan's fingerprints.
#pragma once

#include "block_fingerprint.hpp"

#include <cstddef>

class version_gate;

// The fingerprint (block_fingerprint.hpp) of each block of bytes that the token scan read, taken of
// the very copy it scanned, under the run's key: block k is bytes [k * fingerprint_block, (k + 1) *
// fingerprint_block), the last one ended at end. Where compared is given, a reader sets
// compared[k] once it finds a copy of block k the same as the scan's, so that the input need
// not compare it again.
struct block_fingerprints {
    const char *bytes = nullptr;
    std::size_t end = 0;
    const block_fingerprint *fingerprints = nullptr;
    const fingerprint_key *key = nullptr;
    bool *compared = nullptr;
};

// An operand: length bytes at text. Where fingerprints is given, text lies at position at of its
// bytes, in a file that others may write to; else the bytes stay as they are while they are
// read (held against writers, or in the program's own memory). gate, where given, is the
// input's answer to whether its bytes are still one version (version_gate.hpp), which every
// block of output made of the operand asks; none for bytes of the program's own.
struct operand_bytes {
    const char *text = nullptr;
    std::size_t length = 0;
    const block_fingerprints *fingerprints = nullptr;
    std::size_t at = 0;
    version_gate *gate = nullptr;
};

// The room a reader needs for its copies: two blocks, as a read of at most a block's length
// spans two at most.
constexpr std::size_t reader_room = 2 * fingerprint_block;

// Reads an operand's bytes a run of at most fingerprint_block at a time. Where the operand has
// fingerprints, each block a read reaches is copied into room, which the caller owns and which
// holds reader_room bytes, and its fingerprint compared with the scan's: a block that differs
// shuts the operand's gate, so that nothing made of it is written, and is handed out as zero
// bytes, none of another version. Only the copies are read, so that bytes checked are bytes
// used. Blocks of the last read are kept, so that reads that go on from there, up or down,
// copy each block once.
class operand_reader
{
  public:
    operand_reader(const operand_bytes &operand, char *room);

    // The count bytes from position from of the operand, count at most fingerprint_block where
    // the operand has fingerprints (any count where it has none); valid until the next read.
    const char *read(std::size_t from, std::size_t count);

  private:
    void copy_block(std::size_t block, std::size_t slot);

    operand_bytes operand_;
    char *room_;
    std::size_t in_slot_[2];
};

// The blocks a block_reader keeps, and the room it needs for them: enough for the streamed
// sum's block of output (two blocks of each operand at most) and its look ahead for the carry
// into it (the block after) at once.
constexpr std::size_t block_reader_slots = 4;
constexpr std::size_t block_reader_room = block_reader_slots * fingerprint_block;

// Reads an operand's bytes within one block of the file at a time, so that no read needs two
// blocks side by side: each block is copied once into the slot of its number modulo
// block_reader_slots of room (which the caller owns, block_reader_room bytes) and checked as
// operand_reader's are, and stays there until a block four on takes its slot. Where the
// operand has no fingerprints, its bytes are read where they lie.
class block_reader
{
  public:
    block_reader(const operand_bytes &operand, char *room);

    // How many of the operand's bytes from position from on lie in from's block: all that are
    // left where it has no fingerprints.
    [[nodiscard]] std::size_t left_in_block(std::size_t from) const;
    // How many of the operand's bytes before position from lie in from's block: all of them
    // where it has no fingerprints.
    [[nodiscard]] std::size_t in_block_before(std::size_t from) const;

    // The bytes from position from of the operand to the end of its block, or of the operand;
    // valid until a read of a block four on.
    const char *read(std::size_t from);

  private:
    operand_bytes operand_;
    char *room_;
    std::size_t in_slot_[block_reader_slots];
};
