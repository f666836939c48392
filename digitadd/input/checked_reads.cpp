// Reading an operand again through copies of its blocks, each checked against the scan's
// fingerprint.
#include "checked_reads.hpp"

#include "version_gate.hpp"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::size_t no_block = SIZE_MAX;

// Copies block of the operand's file to copy, fingerprinting it in the same pass; a copy
// whose fingerprint is not the scan's shuts the operand's gate and is made zero bytes.
void copy_checked_block(const operand_bytes &operand, std::size_t block, char *copy)
{
    const block_fingerprints &fingerprints = *operand.fingerprints;
    const std::size_t begin = block * fingerprint_block;
    const std::size_t length = std::min(fingerprint_block, fingerprints.end - begin);
    if (copy_and_fingerprint(*fingerprints.key, fingerprints.bytes + begin, copy, length) !=
        fingerprints.fingerprints[block]) {
        std::memset(copy, 0, length);
        if (operand.gate != nullptr) {
            operand.gate->shut();
        }
    } else if (fingerprints.compared != nullptr) {
        fingerprints.compared[block] = true;
    }
}

} // namespace

operand_reader::operand_reader(const operand_bytes &operand, char *room)
    : operand_(operand), room_(room), in_slot_{no_block, no_block}
{
}

void operand_reader::copy_block(std::size_t block, std::size_t slot)
{
    copy_checked_block(operand_, block, room_ + slot * fingerprint_block);
    in_slot_[slot] = block;
}

const char *operand_reader::read(std::size_t from, std::size_t count)
{
    if (operand_.fingerprints == nullptr) {
        return operand_.text + from;
    }
    const std::size_t at = operand_.at + from;
    const std::size_t first = at / fingerprint_block;
    const std::size_t last = count == 0 ? first : (at + count - 1) / fingerprint_block;
    // A block already copied moves to the slot it is wanted in, rather than being copied from
    // the file again: the reads of a sum go on from where the last one ended.
    if (last != first && in_slot_[0] == last && in_slot_[1] != last) {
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
    if (last != first && in_slot_[1] != last) {
        copy_block(last, 1);
    }
    return room_ + (at - first * fingerprint_block);
}

block_reader::block_reader(const operand_bytes &operand, char *room)
    : operand_(operand), room_(room), in_slot_{no_block, no_block, no_block, no_block}
{
}

std::size_t block_reader::left_in_block(std::size_t from) const
{
    if (operand_.fingerprints == nullptr) {
        return operand_.length - from;
    }
    return fingerprint_block - (operand_.at + from) % fingerprint_block;
}

std::size_t block_reader::in_block_before(std::size_t from) const
{
    if (operand_.fingerprints == nullptr) {
        return from;
    }
    return std::min(from, (operand_.at + from) % fingerprint_block);
}

const char *block_reader::read(std::size_t from)
{
    if (operand_.fingerprints == nullptr) {
        return operand_.text + from;
    }
    const std::size_t at = operand_.at + from;
    const std::size_t block = at / fingerprint_block;
    const std::size_t slot = block % block_reader_slots;
    if (in_slot_[slot] != block) {
        copy_checked_block(operand_, block, room_ + slot * fingerprint_block);
        in_slot_[slot] = block;
    }
    return room_ + slot * fingerprint_block + at % fingerprint_block;
}
