// Standard input held as one run of bytes: how it is mapped, read, grown, handed on and checked.
#include "input.hpp"

#include "ctrl_z.hpp"
#include "input_platform.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

// Room for at least this much before each read, so that reads come in large blocks. Growing
// the buffer with realloc remaps its pages instead of copying them (glibc), so a long input
// costs neither a copy per doubling nor twice its size in memory.
constexpr std::size_t least_read = std::size_t{1} << 16;

// But no read is offered more room than this, as under Wine a read costs in proportion to
// the room offered (docs/benchmarks.md).
constexpr std::size_t most_read = std::size_t{1} << 20;

// A mapping is handed on this much at a time, each step searched for a Ctrl-Z where one ends
// the input, so that little of what follows b is ever looked at. A whole number of blocks,
// so that where it is copied, each step's fingerprints are of whole blocks but for the last.
constexpr std::size_t mapped_step = std::size_t{1} << 20;
static_assert(mapped_step % fingerprint_block == 0);

} // namespace

input::~input()
{
    std::free(window_);
    std::free(key_);
    std::free(fingerprints_);
    std::free(compared_blocks_);
    if (mapped_) {
        release_hold(); // where one was taken
        unmap_input({buffer_, capacity_, 0});
    } else if (region_.reserved > 0) {
        release_region(region_);
    } else {
        std::free(buffer_);
    }
}

void input::open(int fd, input_way way)
{
    fd_ = fd;
    way_ = way;
    const input_file file = examine_input(fd);
    ends_at_ctrl_z_ = file.ends_at_ctrl_z;
    if (!file.regular) {
        return;
    }
    offset_ = file.offset;
    stamp_ = file.stamp;
    // A file that is standard output too is read before anything is written, so that no
    // byte of it is written before it is read; a mapping would see the writes. The writes
    // move its stamp too, which then tells nothing.
    const bool mapped_way = way == input_way::best || way == input_way::map_unheld;
    stamped_ = !file.is_output;
    if (!mapped_way || file.is_output || offset_ < 0) {
        return;
    }
    mapping m;
    if (!map_input(fd, offset_, file.stamp, m)) {
        return;
    }
    // Held before the first byte is read, and only where the hold binds every writer: the
    // bytes read from then on are of one version, or the hold is broken and the gate says
    // so. Elsewhere each block the scan reads is copied and fingerprinted first.
    mapped_ = true;
    stamped_ = false;
    held_ = way == input_way::best && hold_against_writers(fd, file.stamp);
    checked_ = !held_;
    gate_.held_ = held_;
    buffer_ = m.begin;
    capacity_ = m.length;
    bytes_ = m.begin + m.lead;
    mapped_length_ = m.length - m.lead;
}

input_result input::copy_step(std::size_t from, std::size_t count)
{
    if (window_ == nullptr) {
        window_ = static_cast<char *>(std::malloc(mapped_step));
        // Drawn once, before the first fingerprint: a writer cannot know it.
        key_ = static_cast<fingerprint_key *>(std::malloc(sizeof *key_));
        if (window_ == nullptr || key_ == nullptr) {
            return input_result::no_memory;
        }
        if (!draw_fingerprint_key(*key_, mapped_length_)) {
            return {input_result::read_failed, errno};
        }
    }
    const std::size_t fingerprints = (from + count + fingerprint_block - 1) / fingerprint_block;
    if (fingerprints > fingerprint_room_) {
        const std::size_t room = std::max(fingerprints, 2 * fingerprint_room_);
        void *grown = std::realloc(fingerprints_, room * sizeof *fingerprints_);
        if (grown != nullptr) {
            fingerprints_ = static_cast<block_fingerprint *>(grown);
            fingerprint_room_ = room;
        }
    }
    if (window_ == nullptr || fingerprints > fingerprint_room_) {
        return input_result::no_memory;
    }
    // Copied and fingerprinted in one pass: each byte read from the file once, and the fingerprint
    // of the very bytes the scan then reads.
    window_from_ = from;
    for (std::size_t p = 0; p < count; p += fingerprint_block) {
        fingerprints_[(from + p) / fingerprint_block] = copy_and_fingerprint(
            *key_, bytes_ + from + p, window_ + p, std::min(fingerprint_block, count - p));
    }
    block_fingerprints_ = {bytes_, from + count, fingerprints_, key_};
    return input_result::ok;
}

input_result input::hand_on_mapping()
{
    const std::size_t from = size_;
    const std::size_t count = std::min(mapped_step, mapped_length_ - size_);
    if (checked_) {
        if (const input_result o = copy_step(from, count); o != input_result::ok) {
            return o;
        }
    }
    size_ += count;
    at_end_ = size_ == mapped_length_;
    if (ends_at_ctrl_z_) {
        bool found = false;
        size_ = from + before_ctrl_z(at(from), count, found);
        at_end_ = at_end_ || found;
    }
    return input_result::ok;
}

input_result input::make_room()
{
    if (capacity_ - size_ >= least_read) {
        return input_result::ok;
    }
    if (region_.reserved > 0) {
        const std::size_t more = std::min(capacity_, region_.reserved - capacity_);
        if (more == 0 || !make_writable(region_, capacity_ + more)) {
            return input_result::no_memory;
        }
        capacity_ += more;
        return input_result::ok;
    }
    const bool region_wanted =
        way_ == input_way::read_into_region || (way_ == input_way::best && region_pays());
    if (capacity_ == region_from && region_wanted && reserve_region(region_, 2 * capacity_)) {
        std::memcpy(region_.begin, buffer_, size_);
        std::free(buffer_);
        buffer_ = region_.begin;
        bytes_ = buffer_;
        capacity_ *= 2;
        return input_result::ok;
    }
    const std::size_t capacity = capacity_ == 0 ? least_read : capacity_ * 2;
    void *grown = capacity < capacity_ ? nullptr : std::realloc(buffer_, capacity);
    if (grown == nullptr) {
        return input_result::no_memory;
    }
    buffer_ = static_cast<char *>(grown);
    bytes_ = buffer_;
    capacity_ = capacity;
    return input_result::ok;
}

input_result input::fill()
{
    if (mapped_) {
        return hand_on_mapping();
    }
    // Stamped as the reading begins: a write before it is of the version read.
    if (stamped_ && !stamp_taken_) {
        stamp_ = stamp_of(fd_);
        stamp_taken_ = true;
    }
    if (const input_result o = make_room(); o != input_result::ok) {
        return o;
    }
    for (;;) {
        const std::size_t room = std::min(capacity_ - size_, most_read);
        const long long count = read_input(fd_, buffer_ + size_, room);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return {input_result::read_failed, errno};
        }
        bool found = false;
        const auto read = static_cast<std::size_t>(count);
        size_ += ends_at_ctrl_z_ ? before_ctrl_z(buffer_ + size_, read, found) : read;
        at_end_ = count == 0 || found;
        return input_result::ok;
    }
}

void input::drop_from(std::size_t p)
{
    if (mapped_ || p >= size_) {
        return;
    }
    dropped_ += static_cast<long long>(size_ - p);
    size_ = p;
}

input_bytes input::finish(std::span<const byte_run> read_first)
{
    if (offset_ >= 0) {
        seek_input(fd_, offset_ + dropped_ + static_cast<long long>(used_));
    }
    compare_what_was_read(read_first);
    return bytes();
}

bool input::one_version_at_end()
{
    compare_what_was_read();
    // Where the caller's reads stopped short (a failure before them, or a change they found),
    // the blocks they did not compare are compared here, so that a change still explains the
    // failure.
    if (left_to_readers_) {
        left_to_readers_ = false;
        if (!scanned_blocks_unchanged({})) {
            gate_.shut();
        }
    }
    // A hold that the system took back unseen (its break time passed), or a cut that breaks
    // no lease (an open for reading with O_TRUNC), shows only here.
    if (held_ && (!hold_stands() || !same_size())) {
        gate_.shut();
    }
    return gate_.one_version();
}

void input::compare_what_was_read(std::span<const byte_run> read_first)
{
    if (compared_) {
        return;
    }
    compared_ = true;
    // The readers mark what they compare only where blocks are left to them.
    if (checked_ && !read_first.empty()) {
        const std::size_t blocks =
            (block_fingerprints_.end + fingerprint_block - 1) / fingerprint_block;
        compared_blocks_ = static_cast<bool *>(std::calloc(blocks, sizeof(bool)));
        block_fingerprints_.compared = compared_blocks_;
        // With no room to keep what was compared, every block is compared now.
        left_to_readers_ = compared_blocks_ != nullptr;
        if (compared_blocks_ == nullptr) {
            read_first = {};
        }
    }
    // A file grown or cut has bytes the scan never read, or lacks some it did.
    if ((checked_ && (!same_size() || !scanned_blocks_unchanged(read_first))) ||
        (stamp_taken_ && !(stamp_of(fd_) == stamp_))) {
        gate_.shut();
    }
}

// Whether the file's size is still the one it was opened at.
bool input::same_size() const
{
    return stamp_of(fd_).size == stamp_.size;
}

namespace
{

// Whether block k holds a byte of any of runs.
bool holds_any(std::size_t k, std::span<const byte_run> runs)
{
    const std::size_t begin = k * fingerprint_block;
    return std::any_of(runs.begin(), runs.end(), [&](const byte_run &r) {
        return r.length > 0 && r.begin < begin + fingerprint_block && begin < r.begin + r.length;
    });
}

} // namespace

bool input::scanned_blocks_unchanged(std::span<const byte_run> read_first)
{
    // Read where they lie, not copied: nothing read here is used, and a byte read as it is
    // being changed makes the block differ or match as the bytes read do.
    for (std::size_t from = 0; from < block_fingerprints_.end; from += fingerprint_block) {
        const std::size_t k = from / fingerprint_block;
        if ((compared_blocks_ != nullptr && compared_blocks_[k]) || holds_any(k, read_first)) {
            continue;
        }
        const std::size_t count = std::min(fingerprint_block, block_fingerprints_.end - from);
        if (fingerprint_of(*key_, bytes_ + from, count) != fingerprints_[k]) {
            return false;
        }
        if (compared_blocks_ != nullptr) {
            compared_blocks_[k] = true;
        }
    }
    return true;
}

input_bytes input::bytes()
{
    return {{bytes_, used_}, checked_ ? &block_fingerprints_ : nullptr, &gate_};
}

void input::end_run_on_fault(const char *line) const
{
    if (mapped_) {
        end_run_on_mapping_fault(buffer_, capacity_, line);
    }
}

where_kept input::kept_in() const
{
    if (mapped_) {
        return checked_ ? where_kept::checked_file : where_kept::held_file;
    }
    return region_.reserved > 0 ? where_kept::region : where_kept::buffer;
}
