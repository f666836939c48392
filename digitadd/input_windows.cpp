// Standard input on Windows: read as it comes into a buffer grown with realloc, in the C
// runtime's text mode.
#include "input.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <io.h>

namespace
{

// Room for at least this much before each read, so that reads come in large blocks.
constexpr std::size_t least_read = std::size_t{1} << 16;

} // namespace

input::~input()
{
    std::free(buffer);
}

void open_input(input &in, int fd, input_way /*way*/)
{
    in.fd = fd;
}

reading fill(input &in)
{
    if (in.capacity - in.size < least_read) {
        const std::size_t capacity = in.capacity == 0 ? least_read : in.capacity * 2;
        void *grown = capacity < in.capacity ? nullptr : std::realloc(in.buffer, capacity);
        if (grown == nullptr) {
            return reading::no_memory;
        }
        in.buffer = static_cast<char *>(grown);
        in.bytes = in.buffer;
        in.capacity = capacity;
    }
    for (;;) {
        const std::size_t room = in.capacity - in.size;
        const int count = _read(in.fd, in.buffer + in.size,
                                static_cast<unsigned>(room > INT_MAX ? INT_MAX : room));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return reading::failed;
        }
        in.size += static_cast<std::size_t>(count);
        in.at_end = count == 0;
        return reading::ok;
    }
}

std::span<const char> finish_reading(input &in)
{
    // Text-mode reads leave the offset where they read to: the rest is not given back.
    return {in.bytes, in.next};
}

void end_run_on_input_fault(const input & /*in*/, const char * /*line*/) {}

bool input_shrank(const input & /*in*/)
{
    return false;
}
