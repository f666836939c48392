// The null device as a stream, for benchmarks of writers.
#pragma once

#include <cstdio>

inline std::FILE *open_null_output()
{
#ifdef _WIN32
    return std::fopen("NUL", "wb");
#else
    return std::fopen("/dev/null", "wb");
#endif
}
