// The search for a Ctrl-Z that ends a Windows input, compared with its plain rule.
#pragma once

#include "input/ctrl_z.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

// The search a block at a time, the one the input takes, against the plain rule, from each
// of the first starts, as reads hand bytes on from any offset.
inline void compare_ctrl_z_searches(const std::string &bytes)
{
    for (std::size_t p = 0; p < std::min<std::size_t>(bytes.size(), 70); ++p) {
        bool plain_found = false;
        bool fast_found = false;
        const std::size_t plain =
            before_ctrl_z_plain(bytes.data() + p, bytes.size() - p, plain_found);
        if (before_ctrl_z(bytes.data() + p, bytes.size() - p, fast_found) != plain ||
            fast_found != plain_found) {
            std::abort();
        }
    }
}
