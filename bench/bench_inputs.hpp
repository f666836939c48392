// What the benchmarks of the adders work on: random operands, and the null device to write to.
#pragma once

#include <cstddef>
#include <cstdio>
#include <random>
#include <string>

// count random decimal digits, the same for the same seed.
inline std::string random_digits(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text(count, '0');
    for (char &c : text) {
        c = static_cast<char>('0' + digit(random));
    }
    return text;
}

inline std::FILE *open_null_output()
{
#ifdef _WIN32
    return std::fopen("NUL", "wb");
#else
    return std::fopen("/dev/null", "wb");
#endif
}
