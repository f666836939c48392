// Reading an operand again through copies of its blocks, each checked against the scan's
// fingerprint.
#include "checked_reads.hpp"

#include "version_gate.hpp"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::size_t no_block = SIZE_MAX;

} // namespace

operand_reader::operand_reader(const operand_bytes &operand, char *room,
                               const operand_reader *ahead)
    : operand_(operand), room_(room), ahead_(ahead), in_slot_{no_block, no_block}
{
}

void operand_reader::copy_block(std::size_t block, std::size_t slot)
{
    const block_fingerprints &fingerprints = *operand_.fingerprints;
    const std::size_t begin = block * fingerprint_block;
    const std::size_t length = std::min(fingerprint_block, fingerprints.end - begin);
    char *copy = room_ + slot * fingerprint_block;
    in_slot_[slot] = block;
    // A copy the reader ahead made is already compared (or zeroed, its gate shut), and lies
    // in the cache.
    for (std::size_t s = 0; ahead_ != nullptr && s < 2; ++s) {
        if (ahead_->in_slot_[s] == block) {
            std::memcpy(copy, ahead_->room_ + s * fingerprint_block, length);
            return;
        }
    }
    if (copy_and_fingerprint(*fingerprints.key, fingerprints.bytes + begin, copy, length) !=
        fingerprints.fingerprints[block]) {
        std::memset(copy, 0, length);
        if (operand_.gate != nullptr) {
            operand_.gate->shut();
        }
    }
}

const char *operand_reader::read(std::size_t from, std::size_t count)
{
    if (operand_.fingerprints == nullptr) {
        return operand_.text + from;
    }
    const std::size_t at = operand_.at + from;
    const std::size_t first = at / fingerprint_block;
    const std::size_t last = count == 0 ? first : (at + count - 1) / fingerprint_block;
    // A read within one block takes it from the slot it is in, or copies it into the slot of its
    // number's parity: a reader that goes up a block at a time keeps the block before, which
    // the reader behind it takes next.
    if (last == first) {
        const std::size_t slot = in_slot_[0] == first ? 0 : in_slot_[1] == first ? 1 : first % 2;
        if (in_slot_[slot] != first) {
            copy_block(first, slot);
        }
        return room_ + slot * fingerprint_block + (at - first * fingerprint_block);
    }
    // A block already copied moves to the slot it is wanted in, rather than being copied from
    // the file again: the reads of a sum go on from where the last one ended.
    if (in_slot_[0] == last && in_slot_[1] != last) {
        std::memcpy(room_ + fingerprint_block, room_, fingerprint_block);
        in_slot_[1] = last;
        in_slot_[0] = no_block;
    }
    if (in_slot_[1] == first && in_slot_[0] != first) {
        std::memcpy(room_, room_ + fingerprint_block, fingerprint_block);
        in_slot_[0] = first;
        in_slot_[1] = no_block;
    }
    if (in_slot_[0] != first) {
        copy_block(first, 0);
    }
    if (in_slot_[1] != last) {
        copy_block(last, 1);
    }
    return room_ + (at - first * fingerprint_block);
}
