// The vector widths this processor has, for tests to run every one of them.
#pragma once

#include "digits/vector_width.hpp"

#include <vector>

inline std::vector<vector_width> widths_here()
{
    std::vector<vector_width> here;
    for (const vector_width w : all_widths) {
        if (width_supported(w)) {
            here.push_back(w);
        }
    }
    return here;
}
