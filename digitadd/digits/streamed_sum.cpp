// The streamed sum: the digits of a + b from the top down, a block at a time.
#include "streamed_sum.hpp"

#include "digit_kernels.hpp"
#include "eight_digits.hpp"

#include <algorithm>
#include <cerrno>

namespace
{

// The digits of a + b from the top down. Position p of the sum, 0 the most significant of
// its n = max(la, lb) digits, adds the operands' digits at p, an operand counting as '0'
// before its first digit. Only the characters' values are added, never used to index or to
// count, so bytes that change under a mapping cannot make the run unsafe; each is checked
// to be a digit where it is used, and changed() tells whether one was not. Each byte added
// is folded into its operand's check value, at its position in the operand, so that the end
// can compare what was added with what the token scan saw.
class streamed_sum
{
  public:
    streamed_sum(const char *a, std::size_t la, const char *b, std::size_t lb,
                 const digit_kernels &kernels)
        : a_(a), b_(b), n_(std::max(la, lb)), before_a_(n_ - la), before_b_(n_ - lb),
          kernels_(kernels)
    {
    }

    [[nodiscard]] std::size_t digits() const { return n_; }
    [[nodiscard]] bool changed() const { return changed_; }
    [[nodiscard]] const check_value &check_a() const { return check_a_; }
    [[nodiscard]] const check_value &check_b() const { return check_b_; }

    // The carry that the positions from p on pass to the one before p: that of the first
    // position from p on whose digits do not add up to 9 (a 9 passes a carry through).
    // Asked for p that never go down, each position is looked at once at most.
    int carry_into(std::size_t p)
    {
        if (!searched_ || p > found_) {
            found_ = p;
            while (found_ < n_ && pair(found_) == 9) {
                ++found_;
            }
            found_carry_ = found_ < n_ && pair(found_) > 9 ? 1 : 0;
            searched_ = true;
        }
        return found_carry_;
    }

    // Writes the sum's digits at positions [p0, p1) into out, given the carry into p1 - 1.
    // The steps stop before eight digits that hold a byte that is no digit, and the rest is
    // added one at a time, which finds it.
    void add(std::size_t p0, std::size_t p1, int carry, char *out)
    {
        std::size_t p = p1;
        // Where both operands have digits, steps of them, then one at a time down to where the
        // shorter one begins; then steps where only the longer one has digits (it has them
        // from position 0 on), and one at a time below the block's last whole step.
        const std::size_t both = std::max({before_a_, before_b_, p0});
        if (p > both) {
            check_value part_a;
            check_value part_b;
            const std::size_t done =
                kernels_.add_digit_steps(a_ + (both - before_a_), b_ + (both - before_b_), p - both,
                                         carry, out + (both - p0), part_a, part_b);
            check_a_.add(part_a, both - before_a_);
            check_b_.add(part_b, both - before_b_);
            p -= done;
        }
        const std::size_t before_shorter = std::max(before_a_, before_b_);
        for (; p > p0 && p > before_shorter; --p) {
            carry = add_one(p - 1, carry, out + (p - 1 - p0));
        }
        const char *longer = before_a_ == 0 ? a_ : b_;
        if (p > p0) {
            check_value part;
            check_value none;
            p -= kernels_.add_digit_steps(longer + p0, nullptr, p - p0, carry, out, part, none);
            (before_a_ == 0 ? check_a_ : check_b_).add(part, p0);
        }
        for (; p > p0; --p) {
            carry = add_one(p - 1, carry, out + (p - 1 - p0));
        }
    }

  private:
    // The operand's digit at position p of the sum, folded into check where that is given.
    [[nodiscard]] int digit_at(const char *operand, std::size_t before, std::size_t p,
                               check_value *check = nullptr)
    {
        if (p < before) {
            return 0;
        }
        const char c = operand[p - before];
        changed_ = changed_ || !is_digit(c);
        if (check != nullptr) {
            check->add_byte(c, p - before);
        }
        return c - '0';
    }
    int pair(std::size_t p) { return digit_at(a_, before_a_, p) + digit_at(b_, before_b_, p); }

    // Writes the sum's digit at p given the carry into it; gives the carry out of it. (The
    // search for carries looks ahead without folding: each byte is folded where it is added.)
    int add_one(std::size_t p, int carry, char *digit)
    {
        const int x =
            digit_at(a_, before_a_, p, &check_a_) + digit_at(b_, before_b_, p, &check_b_) + carry;
        const int out = x >= 10 ? 1 : 0;
        *digit = static_cast<char>('0' + x - 10 * out);
        return out;
    }

    const char *a_;
    const char *b_;
    std::size_t n_;
    std::size_t before_a_;
    std::size_t before_b_;
    const digit_kernels &kernels_;
    bool searched_ = false;
    std::size_t found_ = 0;
    int found_carry_ = 0;
    bool changed_ = false;
    check_value check_a_;
    check_value check_b_;
};

// Writes the sum a block at a time through block; what it added must be what the scan saw.
outcome write_blocks(streamed_sum &sum, std::FILE *out, std::span<char> block,
                     const check_value &scanned_a, const check_value &scanned_b)
{
    const std::size_t n = sum.digits();
    const int top_carry = sum.carry_into(0);
    if (sum.changed()) {
        return outcome::input_changed;
    }
    if (top_carry != 0 && std::fputc('1', out) == EOF) {
        return {outcome::write_failed, errno};
    }
    for (std::size_t p0 = 0; p0 < n; p0 += block.size()) {
        const std::size_t p1 = std::min(n, p0 + block.size());
        sum.add(p0, p1, sum.carry_into(p1), block.data());
        if (sum.changed()) {
            return outcome::input_changed;
        }
        if (std::fwrite(block.data(), 1, p1 - p0, out) != p1 - p0) {
            return {outcome::write_failed, errno};
        }
    }
    if (sum.check_a() != scanned_a || sum.check_b() != scanned_b) {
        return outcome::input_changed;
    }
    return outcome::ok;
}

} // namespace

outcome write_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                           std::FILE *out, const check_value &scanned_a,
                           const check_value &scanned_b)
{
    // Static, not on the stack, which may be small.
    static char block[std::size_t{1} << 16];
    streamed_sum sum(a, la, b, lb, kernels_for_count(la + lb));
    return write_blocks(sum, out, block, scanned_a, scanned_b);
}

outcome write_sum_streamed(const char *a, std::size_t la, const char *b, std::size_t lb,
                           std::FILE *out, const check_value &scanned_a,
                           const check_value &scanned_b, vector_width w, std::span<char> block)
{
    streamed_sum sum(a, la, b, lb, kernels_for(w));
    return write_blocks(sum, out, block, scanned_a, scanned_b);
}
