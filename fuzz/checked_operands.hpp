// Operands laid across blocks as a file that is not held lies, for the sums to read them
// through checked copies and be compared with the same sums read where the bytes lie.
#pragma once

#include "input/block_fingerprint.hpp"
#include "input/checked_reads.hpp"
#include "input/version_gate.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// As shift chooses, in half the inputs a or b (where it has two bytes at least) begins up to
// shift bytes before the end of the file's first block, so that it is read across the
// boundary, and the other a space after it, past the boundary; in the other half a begins shift
// bytes into the file and b a space after it, in one block where they are short. One space
// ends the file. Every block but the last is whole, and each reader copies and fingerprints again
// each block it reaches, some 0.1 ms a whole block under the sanitizers: so one operand's
// readers at most reach a whole block, and in half the inputs none. (Laid as before, each
// operand across a boundary and a block of white space between them, the fingerprints took nine
// tenths of a short input's run.) The fingerprints are taken as the token scan takes them.
class checked_operands
{
  public:
    checked_operands(const std::string &a, const std::string &b, std::size_t shift)
    {
        const bool a_first = shift % 4 != 1; // 0: a across, 1: b across, 2 and 3: in one block
        const std::string &first = a_first ? a : b;
        const std::size_t first_at = shift % 4 >= 2 || first.size() < 2
                                         ? shift
                                         : fingerprint_block - std::min(shift, first.size() - 1);
        const std::size_t second_at = first_at + first.size() + 1;
        const std::size_t size = second_at + (a_first ? b : a).size() + 1;
        bytes_ = file_of_size(size);
        std::memset(bytes_, ' ', size);
        a_at_ = a_first ? first_at : second_at;
        b_at_ = a_first ? second_at : first_at;
        std::memcpy(bytes_ + a_at_, a.data(), a.size());
        std::memcpy(bytes_ + b_at_, b.data(), b.size());
        for (std::size_t p = 0; p < size; p += fingerprint_block) {
            fingerprints_.push_back(
                fingerprint_of(key(), bytes_ + p, std::min(fingerprint_block, size - p)));
        }
        blocks_ = {bytes_, size, fingerprints_.data(), &key()};
        a_ = {bytes_ + a_at_, a.size(), &blocks_, a_at_, &gate_};
        b_ = {bytes_ + b_at_, b.size(), &blocks_, b_at_, &gate_};
    }
    checked_operands(const checked_operands &) = delete;
    checked_operands &operator=(const checked_operands &) = delete;

    [[nodiscard]] const operand_bytes &a() const { return a_; }
    [[nodiscard]] const operand_bytes &b() const { return b_; }
    // Whether the readers found every block as fingerprinted.
    [[nodiscard]] bool one_version() { return gate_.one_version(); }

    // Byte i of a and b, taken as one run, rewritten as another writer would, after the
    // fingerprints.
    void change(std::size_t i)
    {
        char &c = bytes_[i < a_.length ? a_at_ + i : b_at_ + (i - a_.length)];
        c = c == '9' ? '0' : static_cast<char>(c + 1);
    }

  private:
    // size bytes that end where their allocation ends, so that a read past the file's end is
    // a read past the allocation; one allocation, made again only to grow, serves every input,
    // as a new one of more than a block each time cost a tenth of a short input's run in page
    // faults.
    static char *file_of_size(std::size_t size)
    {
        static std::unique_ptr<char[]> room;
        static std::size_t room_size = 0;
        if (room_size < size) {
            room = std::make_unique<char[]>(size);
            room_size = size;
        }
        return room.get() + (room_size - size);
    }

    // One key for every input, drawn once: static, as it is 64 KiB.
    static const fingerprint_key &key()
    {
        static fingerprint_key drawn;
        static const bool ready = draw_fingerprint_key(drawn);
        if (!ready) {
            std::abort();
        }
        return drawn;
    }

    char *bytes_ = nullptr;
    std::size_t a_at_ = 0;
    std::size_t b_at_ = 0;
    std::vector<block_fingerprint> fingerprints_;
    block_fingerprints blocks_;
    version_gate gate_;
    operand_bytes a_;
    operand_bytes b_;
};

// Runs read(checked, changed) on a and b laid as checked_operands lays them, first as fingerprinted
// (changed false), then, where they have a byte, with one byte changed after the fingerprints
// (changed true); read gives whether it found what it should: the same as read where the bytes
// lie, or the change told. Aborts where it did not.
template <class read_function>
void read_both_versions(const std::string &a, const std::string &b, std::size_t shift,
                        read_function read)
{
    checked_operands checked(a, b, shift);
    for (const bool changed : {false, true}) {
        if (changed) {
            if (a.empty() && b.empty()) {
                return;
            }
            checked.change(shift % (a.size() + b.size()));
        }
        if (!read(checked, changed)) {
            std::abort();
        }
    }
}
