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
// the input, so that little of what follows b is ever looked at.
constexpr std::size_t mapped_step = std::size_t{1} << 20;

} // namespace

input::~input()
{
    if (mapped_) {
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
    // A file that is standard output too is read before anything is written, so that no
    // byte of it is written before it is read; a mapping would see the writes.
    mapping m;
    if (way != input_way::best || file.is_output || offset_ < 0 ||
        !map_input(fd, offset_, file.stamp, m)) {
        return;
    }
    mapped_ = true;
    stamp_ = file.stamp;
    buffer_ = m.begin;
    capacity_ = m.length;
    bytes_ = m.begin + m.lead;
    mapped_length_ = m.length - m.lead;
}

void input::hand_on_mapping()
{
    const std::size_t from = size_;
    size_ += std::min(mapped_step, mapped_length_ - size_);
    at_end_ = size_ == mapped_length_;
    if (ends_at_ctrl_z_) {
        bool found = false;
        size_ = from + before_ctrl_z(bytes_ + from, size_ - from, found);
        at_end_ = at_end_ || found;
    }
}

outcome input::make_room()
{
    if (capacity_ - size_ >= least_read) {
        return outcome::ok;
    }
    if (region_.reserved > 0) {
        const std::size_t more = std::min(capacity_, region_.reserved - capacity_);
        if (more == 0 || !make_writable(region_, capacity_ + more)) {
            return outcome::no_memory;
        }
        capacity_ += more;
        return outcome::ok;
    }
    const bool region_wanted =
        way_ == input_way::read_into_region || (way_ == input_way::best && region_pays());
    if (capacity_ == region_from && region_wanted && reserve_region(region_, 2 * capacity_)) {
        std::memcpy(region_.begin, buffer_, size_);
        std::free(buffer_);
        buffer_ = region_.begin;
        bytes_ = buffer_;
        capacity_ *= 2;
        return outcome::ok;
    }
    const std::size_t capacity = capacity_ == 0 ? least_read : capacity_ * 2;
    void *grown = capacity < capacity_ ? nullptr : std::realloc(buffer_, capacity);
    if (grown == nullptr) {
        return outcome::no_memory;
    }
    buffer_ = static_cast<char *>(grown);
    bytes_ = buffer_;
    capacity_ = capacity;
    return outcome::ok;
}

outcome input::fill()
{
    if (mapped_) {
        hand_on_mapping();
        return outcome::ok;
    }
    if (const outcome o = make_room(); o != outcome::ok) {
        return o;
    }
    for (;;) {
        const std::size_t room = std::min(capacity_ - size_, most_read);
        const long long count = read_input(fd_, buffer_ + size_, room);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return {outcome::read_failed, errno};
        }
        bool found = false;
        const auto read = static_cast<std::size_t>(count);
        size_ += ends_at_ctrl_z_ ? before_ctrl_z(buffer_ + size_, read, found) : read;
        at_end_ = count == 0 || found;
        return outcome::ok;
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

std::span<const char> input::finish()
{
    if (offset_ >= 0) {
        seek_input(fd_, offset_ + dropped_ + static_cast<long long>(used_));
    }
    return {bytes_, used_};
}

bool input::changed() const
{
    return mapped_ && !(stamp_of(fd_) == stamp_);
}

void input::end_run_on_fault(const char *line) const
{
    if (mapped_) {
        end_run_on_mapping_fault(buffer_, capacity_, line);
    }
}

holding input::held_in() const
{
    if (mapped_) {
        return holding::mapping;
    }
    return region_.reserved > 0 ? holding::region : holding::buffer;
}
