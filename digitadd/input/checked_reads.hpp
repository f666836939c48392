// The input's bytes read again after the token scan: where they lie, or, where the system
// would not hold the file against writers, through copies checked against the scan's fingerprints.
#pragma once

#include "block_fingerprint.hpp"

#include <cstddef>

class version_gate;

// The fingerprint (block_fingerprint.hpp) of each block of bytes that the token scan read, taken of
// the very copy it scanned, under the run's key: block k is bytes [k * fingerprint_block, (k + 1) *
// fingerprint_block), the last one ended at end.
struct block_fingerprints {
    const char *bytes = nullptr;
    std::size_t end = 0;
    const block_fingerprint *fingerprints = nullptr;
    const fingerprint_key *key = nullptr;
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
// holds reader_room bytes, and its fingerprint compared with the scan's: a block that differs shuts
// the operand's gate, so that nothing made of it is written, and is handed out as zero
// bytes, none of another version. Only the copies are read, so that bytes checked are bytes
// used. Blocks of the last read are kept, so that reads that go on from there, up or down,
// copy each block once. A reader may be given another of the same operand whose blocks it
// takes, where that one holds them, before it copies the file's: the streamed sum's readers
// ahead of its block copy first what the block's readers copy next, and a block taken so is
// fingerprinted once, not twice.
class operand_reader
{
  public:
    operand_reader(const operand_bytes &operand, char *room, const operand_reader *ahead = nullptr);

    // The count bytes from position from of the operand, count at most fingerprint_block where the
    // operand has fingerprints (any count where it has none); valid until the next read.
    const char *read(std::size_t from, std::size_t count);

  private:
    void copy_block(std::size_t block, std::size_t slot);

    operand_bytes operand_;
    char *room_;
    const operand_reader *ahead_;
    std::size_t in_slot_[2];
};
