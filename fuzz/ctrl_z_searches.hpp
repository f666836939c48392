// The search for a Ctrl-Z that ends a Windows input, compared with its plain rule.
#pragma once

#include "input/ctrl_z.hpp"
#include "scan_starts.hpp"

#include <cstddef>
#include <cstdlib>
#include <string>

// The search a block at a time, the one the input takes, against the plain rule, from the
// first byte and from start.
inline void compare_ctrl_z_searches(const std::string &bytes, std::size_t start)
{
    from_two_starts(start, [&](std::size_t p) {
        bool plain_found = false;
        bool fast_found = false;
        const std::size_t plain =
            before_ctrl_z_plain(bytes.data() + p, bytes.size() - p, plain_found);
        if (before_ctrl_z(bytes.data() + p, bytes.size() - p, fast_found) != plain ||
            fast_found != plain_found) {
            std::abort();
        }
    });
}
