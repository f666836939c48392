// Operands laid across blocks as a file that is not held lies, for the sums to read them
// through checked copies and be compared with the same sums read where the bytes lie.
#pragma once

#include "input/block_print.hpp"
#include "input/checked_reads.hpp"
#include "input/version_gate.hpp"
#include "memory_input.hpp"
#include "streamed_sum/streamed_sum.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

// a begins shift bytes before the end of its block and b as many before the end of a later
// one, so that each operand longer than shift is read across a boundary; the bytes around
// them are white space. The prints are taken as the token scan takes them.
class checked_operands
{
  public:
    checked_operands(const std::string &a, const std::string &b, std::size_t shift)
        : a_at_(print_block - std::min(shift, print_block))
    {
        const std::size_t next_block = ((a_at_ + a.size()) / print_block + 1) * print_block;
        b_at_ = next_block + print_block - std::min(shift, print_block);
        bytes_.assign(b_at_ + b.size() + 1, ' ');
        std::copy(a.begin(), a.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(a_at_));
        std::copy(b.begin(), b.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(b_at_));
        for (std::size_t p = 0; p < bytes_.size(); p += print_block) {
            prints_.push_back(
                print_of(key(), bytes_.data() + p, std::min(print_block, bytes_.size() - p)));
        }
        blocks_ = {bytes_.data(), bytes_.size(), prints_.data(), &key()};
        a_ = {bytes_.data() + a_at_, a.size(), &blocks_, a_at_, &gate_};
        b_ = {bytes_.data() + b_at_, b.size(), &blocks_, b_at_, &gate_};
    }
    checked_operands(const checked_operands &) = delete;
    checked_operands &operator=(const checked_operands &) = delete;

    [[nodiscard]] const operand_bytes &a() const { return a_; }
    [[nodiscard]] const operand_bytes &b() const { return b_; }
    // Whether the readers found every block as printed.
    [[nodiscard]] bool one_version() { return gate_.one_version(); }

    // Byte i of a and b, taken as one run, rewritten as another writer would, after the prints.
    void change(std::size_t i)
    {
        char &c = bytes_[i < a_.length ? a_at_ + i : b_at_ + (i - a_.length)];
        c = c == '9' ? '0' : static_cast<char>(c + 1);
    }

  private:
    // One key for every input, drawn once: static, as it is 64 KiB.
    static const print_key &key()
    {
        static print_key drawn;
        static const bool ready = draw_print_key(drawn);
        if (!ready) {
            std::abort();
        }
        return drawn;
    }

    std::size_t a_at_;
    std::size_t b_at_ = 0;
    std::vector<char> bytes_;
    std::vector<block_print> prints_;
    block_prints blocks_;
    version_gate gate_;
    operand_bytes a_;
    operand_bytes b_;
};

// The streamed sum of digits a and b, read through checked copies at the widest width, against
// text, the sum read where they lie; and once a byte is changed after the prints, the change
// told. (How the bytes are read is the same at every width.)
inline void compare_checked_sum(const std::string &a, const std::string &b, std::size_t shift,
                                const std::string &text, std::span<char> block)
{
    checked_operands checked(a, b, shift);
    for (const bool changed : {false, true}) {
        if (changed) {
            if (a.empty() && b.empty()) {
                return;
            }
            checked.change(shift % (a.size() + b.size()));
        }
        memory_output streamed;
        const input_result o = for_tests::write_sum_streamed(checked.a(), checked.b(),
                                                             streamed.get(), best_width(), block);
        if (changed ? o != input_result::input_changed
                    : o != input_result::ok || streamed.text() != text) {
            std::abort();
        }
    }
}
