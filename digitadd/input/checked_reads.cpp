// Reading an operand again through copies of its blocks, each checked against the scan's print.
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
    : operand_(operand), room_(room), ahead_(ahead), held_{no_block, no_block}
{
}

void operand_reader::copy_block(std::size_t block, std::size_t slot)
{
    const block_prints &prints = *operand_.prints;
    const std::size_t begin = block * print_block;
    const std::size_t length = std::min(print_block, prints.end - begin);
    char *copy = room_ + slot * print_block;
    held_[slot] = block;
    // A copy the reader ahead made is already compared (or zeroed, its gate shut), and lies
    // in the cache.
    for (std::size_t s = 0; ahead_ != nullptr && s < 2; ++s) {
        if (ahead_->held_[s] == block) {
            std::memcpy(copy, ahead_->room_ + s * print_block, length);
            return;
        }
    }
    if (copy_and_print(*prints.key, prints.bytes + begin, copy, length) != prints.prints[block]) {
        std::memset(copy, 0, length);
        if (operand_.gate != nullptr) {
            operand_.gate->shut();
        }
    }
}

const char *operand_reader::read(std::size_t from, std::size_t count)
{
    if (operand_.prints == nullptr) {
        return operand_.text + from;
    }
    const std::size_t at = operand_.at + from;
    const std::size_t first = at / print_block;
    const std::size_t last = count == 0 ? first : (at + count - 1) / print_block;
    // A read within one block takes it where it is held, or copies it into the slot of its
    // number's parity: a reader that goes up a block at a time keeps the block before, which
    // the reader behind it takes next.
    if (last == first) {
        const std::size_t slot = held_[0] == first ? 0 : held_[1] == first ? 1 : first % 2;
        if (held_[slot] != first) {
            copy_block(first, slot);
        }
        return room_ + slot * print_block + (at - first * print_block);
    }
    // A block already copied moves to the slot it is wanted in, rather than being copied from
    // the file again: the reads of a sum go on from where the last one ended.
    if (held_[0] == last && held_[1] != last) {
        std::memcpy(room_ + print_block, room_, print_block);
        held_[1] = last;
        held_[0] = no_block;
    }
    if (held_[1] == first && held_[0] != first) {
        std::memcpy(room_, room_ + print_block, print_block);
        held_[0] = first;
        held_[1] = no_block;
    }
    if (held_[0] != first) {
        copy_block(first, 0);
    }
    if (held_[1] != last) {
        copy_block(last, 1);
    }
    return room_ + (at - first * print_block);
}
