// A region for a long input read as it comes, on Windows: none yet, so the buffer holds it.
#include "region.hpp"

bool region_pays()
{
    return false;
}

bool reserve_region(region & /*r*/, std::size_t /*writable*/)
{
    return false;
}

bool make_writable(region & /*r*/, std::size_t /*length*/)
{
    return false;
}

void release_region(region & /*r*/) {}
