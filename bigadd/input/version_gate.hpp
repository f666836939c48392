// The one answer to "are the bytes this run's output is made of still one version of its
// input?", and the block writer that asks it.
#pragma once

#include "input_result.hpp"

#include <cstddef>
#include <cstdio>

// Set by the input, and asked before each block of output, once the bytes it is made of are
// read; the input asks the system more before a run ends well (input::one_version_at_end).
// How it answers depends on how the bytes were read:
// - from a file the system holds against every writer: the hold stands (a flag a block);
// - through checked copies: every block read so far, and every block the token scan read
//   read again after the scan, matched the scan's fingerprint of it;
// - read as they came from a regular file: its stamp was the same when the reading ended;
// - from a pipe, a terminal or the program's own memory: always.
// A reader that finds bytes that are not what the scan found shuts it, for good.
class version_gate
{
  public:
    // Whether the output may go on: asked before each block is written.
    [[nodiscard]] bool one_version();
    void shut() { shut_ = true; }
    // Whether the bytes lie in a file held against writers, where they are read.
    [[nodiscard]] bool held() const { return held_; }

  private:
    friend class input;
    bool shut_ = false;
    bool held_ = false; // held against writers: the hold asked
};

// Whether gate, none for bytes of the program's own, lets output go on.
inline bool one_version(version_gate *gate)
{
    return gate == nullptr || gate->one_version();
}

// Writes the count bytes at bytes to out where gate lets it: input_changed where it does not,
// and nothing written; write_failed with the write's errno where the write fails. The bytes
// are read before the gate is asked: the program's own, or copied from the input.
input_result write_block(version_gate *gate, const char *bytes, std::size_t count, std::FILE *out);

// Whether a block of a held file may be written to out from where it lies, with
// write_block_where_it_lies: where a writer that breaks the hold meanwhile waits only as long
// as the write takes (out a regular file or the null device), or no writer can break it.
// Else it is copied first, and written with write_block.
bool may_write_where_it_lies(std::FILE *out);

// write_block for bytes that lie in a held file, which the write reads only as it writes: a
// writer that breaks the hold meanwhile is let in only once the write has ended, so that what
// it wrote is of the version before.
input_result write_block_where_it_lies(version_gate *gate, const char *bytes, std::size_t count,
                                       std::FILE *out);
