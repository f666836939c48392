// Reading an operand again through copies of its blocks, each checked against the scan's print.
#include "checked_reads.hpp"

#include "version_gate.hpp"

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::size_t no_block = SIZE_MAX;

} // namespace

operand_reader::operand_reader(const operand_bytes &operand, char *room)
    : operand_(operand), room_(room), held_{no_block, no_block}
{
}

void operand_reader::copy_block(std::size_t block, std::size_t slot)
{
    const block_prints &prints = *operand_.prints;
    const std::size_t begin = block * print_block;
    const std::size_t length = std::min(print_block, prints.end - begin);
    char *copy = room_ + slot * print_block;
    std::memcpy(copy, prints.bytes + begin, length);
    if (print_of(*prints.key, copy, length) != prints.prints[block]) {
        std::memset(copy, 0, length);
        if (operand_.gate != nullptr) {
            operand_.gate->shut();
        }
    }
    held_[slot] = block;
}

const char *operand_reader::read(std::size_t from, std::size_t count)
{
    if (operand_.prints == nullptr) {
        return operand_.text + from;
    }
    const std::size_t at = operand_.at + from;
    const std::size_t first = at / print_block;
    const std::size_t last = count == 0 ? first : (at + count - 1) / print_block;
    // A block already copied moves to the slot it is wanted in, rather than being copied from
    // the file again: the reads of a sum go on from where the last one ended.
    if (last != first && held_[0] == last && held_[1] != last) {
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
    if (last != first && held_[1] != last) {
        copy_block(last, 1);
    }
    return room_ + (at - first * print_block);
}
