// The streamed sum: the digits of a + b from the top down, a block at a time.
#include "streamed_sum.hpp"

#include "digits/digit_kernels.hpp"
#include "digits/eight_digits.hpp"
#include "input/version_gate.hpp"

#include <algorithm>

namespace
{

// The room of the sum's two readers, of a and b: the block being added and the look ahead for
// the carry into it read the same copies, so each block is copied once. Static, not on the
// stack, which may be small; untouched where the operands are read where they lie.
char reader_rooms[2][block_reader_room];

// The digits of a + b from the top down. Position p of the sum, 0 the most significant of
// its n = max(la, lb) digits, adds the operands' digits at p, an operand counting as '0'
// before its first digit. Only the characters' values are added, never used to index or to
// count, so bytes that change under a mapping cannot make the run unsafe; each is checked
// to be a digit where it is used, and one that is not shuts the operands' gate, as a
// reader's copy that is not what the scan read does.
class streamed_sum
{
  public:
    streamed_sum(const operand_bytes &a, const operand_bytes &b, const digit_kernels &kernels)
        : n_(std::max(a.length, b.length)), before_a_(n_ - a.length), before_b_(n_ - b.length),
          kernels_(kernels), a_(a, reader_rooms[0]), b_(b, reader_rooms[1]),
          gate_(a.gate != nullptr ? a.gate : &own_gate_)
    {
    }

    [[nodiscard]] std::size_t digits() const { return n_; }
    [[nodiscard]] version_gate *gate() const { return gate_; }

    // The carry that the positions from p on pass to the one before p: that of the first
    // position from p on whose digits do not add up to 9 (a 9 passes a carry through).
    // Asked for p that never go down, each position is looked at once at most.
    int carry_into(std::size_t p)
    {
        if (searched_ && p <= found_) {
            return found_carry_;
        }
        searched_ = true;
        for (found_ = p; found_ < n_;) {
            // A piece in which each operand has digits throughout, in one block, or none.
            std::size_t end = std::min(n_, found_ + fingerprint_block);
            end = piece_end(a_, before_a_, found_, end);
            end = piece_end(b_, before_b_, found_, end);
            const char *da = digits_of(a_, before_a_, found_, end);
            const char *db = digits_of(b_, before_b_, found_, end);
            for (std::size_t i = 0; i < end - found_; ++i) {
                const int pair = value(da, i) + value(db, i);
                if (pair != 9) {
                    found_ += i;
                    found_carry_ = pair > 9 ? 1 : 0;
                    return found_carry_;
                }
            }
            found_ = end;
        }
        found_carry_ = 0;
        return found_carry_;
    }

    // Writes the sum's digits at positions [p0, p1) into out, given the carry into p1 - 1;
    // p1 - p0 is at most fingerprint_block. Added in pieces from the right, in each of which
    // each operand's digits lie in one block of its file, as its reader reads them.
    void add(std::size_t p0, std::size_t p1, int carry, char *out)
    {
        for (std::size_t q1 = p1; q1 > p0;) {
            const std::size_t q0 =
                std::max({p0, piece_start(a_, before_a_, q1), piece_start(b_, before_b_, q1)});
            carry = add_piece(q0, q1, carry, out + (q0 - p0));
            q1 = q0;
        }
    }

  private:
    // Writes the digits at [p0, p1) into out, given the carry into p1 - 1, where each operand's
    // digits lie in one block; gives the carry out of p0. The steps stop before eight digits
    // that hold a byte that is no digit, and the rest is added one at a time, which finds it.
    int add_piece(std::size_t p0, std::size_t p1, int carry, char *out)
    {
        // The operands' digits in the block: a's from position from_a on, b's from from_b.
        from_a_ = std::max(p0, before_a_);
        from_b_ = std::max(p0, before_b_);
        block_a_ = digits_of(a_, before_a_, from_a_, p1);
        block_b_ = digits_of(b_, before_b_, from_b_, p1);
        std::size_t p = p1;
        // Where both operands have digits, steps of them, then one at a time down to where the
        // shorter one begins; then steps where only the longer one has digits (it has them
        // from position 0 on), and one at a time below the block's last whole step.
        const std::size_t both = std::max(from_a_, from_b_);
        if (p > both) {
            p -= kernels_.add_digit_steps(block_a_ + (both - from_a_), block_b_ + (both - from_b_),
                                          p - both, carry, out + (both - p0));
        }
        for (; p > p0 && p > both; --p) {
            carry = add_one(p - 1, carry, out + (p - 1 - p0));
        }
        const char *longer = before_a_ == 0 ? block_a_ : block_b_;
        if (p > p0) {
            p -= kernels_.add_digit_steps(longer, nullptr, p - p0, carry, out);
        }
        for (; p > p0; --p) {
            carry = add_one(p - 1, carry, out + (p - 1 - p0));
        }
        return carry;
    }

    // The least position from which an operand, of digits from position before on, has its
    // digits up to p1 in the block of its digit at p1 - 1; 0 where it has none there.
    static std::size_t piece_start(const block_reader &reader, std::size_t before, std::size_t p1)
    {
        return p1 <= before ? 0 : p1 - 1 - reader.in_block_before(p1 - 1 - before);
    }

    // end, or less, so that an operand has digits at [from, end) throughout, in one block, or
    // none.
    static std::size_t piece_end(const block_reader &reader, std::size_t before, std::size_t from,
                                 std::size_t end)
    {
        return from < before ? std::min(end, before)
                             : std::min(end, from + reader.left_in_block(from - before));
    }

    // The operand's digits at positions [from, end) of the sum, which lie in one block, where
    // it has them there; null where it has none (it counts as '0' before its first digit).
    static const char *digits_of(block_reader &reader, std::size_t before, std::size_t from,
                                 std::size_t end)
    {
        return from < before || from >= end ? nullptr : reader.read(from - before);
    }

    // The value of digits[i], 0 where there are none.
    [[nodiscard]] int value(const char *digits, std::size_t i)
    {
        if (digits == nullptr) {
            return 0;
        }
        if (!is_digit(digits[i])) {
            gate_->shut();
        }
        return digits[i] - '0';
    }

    // Writes the sum's digit at p of the block given the carry into it; gives the carry out.
    int add_one(std::size_t p, int carry, char *digit)
    {
        const int a = p < from_a_ ? 0 : value(block_a_, p - from_a_);
        const int b = p < from_b_ ? 0 : value(block_b_, p - from_b_);
        const int x = a + b + carry;
        const int out = x >= 10 ? 1 : 0;
        *digit = static_cast<char>('0' + x - 10 * out);
        return out;
    }

    std::size_t n_;
    std::size_t before_a_;
    std::size_t before_b_;
    const digit_kernels &kernels_;
    block_reader a_;
    block_reader b_;
    // The block being added: each operand's digits in it, from the position given.
    const char *block_a_ = nullptr;
    const char *block_b_ = nullptr;
    std::size_t from_a_ = 0;
    std::size_t from_b_ = 0;
    bool searched_ = false;
    std::size_t found_ = 0;
    int found_carry_ = 0;
    // Where the operands are the program's own bytes and have no gate: a byte that is no digit
    // still shuts one, which the sum's blocks ask.
    version_gate own_gate_;
    version_gate *gate_;
};

// Writes the sum a block at a time through block.
input_result write_blocks(streamed_sum &sum, std::FILE *out, std::span<char> block)
{
    const std::size_t n = sum.digits();
    if (sum.carry_into(0) != 0) {
        if (const input_result o = write_block(sum.gate(), "1", 1, out); o != input_result::ok) {
            return o;
        }
    }
    for (std::size_t p0 = 0; p0 < n; p0 += block.size()) {
        const std::size_t p1 = std::min(n, p0 + block.size());
        sum.add(p0, p1, sum.carry_into(p1), block.data());
        if (const input_result o = write_block(sum.gate(), block.data(), p1 - p0, out);
            o != input_result::ok) {
            return o;
        }
    }
    return input_result::ok;
}

} // namespace

input_result write_sum_streamed(const operand_bytes &a, const operand_bytes &b, std::FILE *out)
{
    // Static, not on the stack, which may be small.
    static char block[fingerprint_block];
    streamed_sum sum(a, b, kernels_for_count(a.length + b.length));
    return write_blocks(sum, out, block);
}

input_result for_tests::write_sum_streamed(const operand_bytes &a, const operand_bytes &b,
                                           std::FILE *out, vector_width w, std::span<char> block)
{
    streamed_sum sum(a, b, kernels_for(w));
    return write_blocks(sum, out, block.first(std::min(block.size(), fingerprint_block)));
}
