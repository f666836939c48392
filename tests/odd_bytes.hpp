// Runs of digits with bytes that are no digits among them, for both programs' token scan tests.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

// The bytes that are no digits the width tests try: either side of the digits, control
// bytes, 0x7f, bytes from 0x80 up, white space and the zero byte.
inline std::string odd_bytes()
{
    return std::string("/:\x01\x08\x1f\x7f\x80\xb9\xc0\xff \0", 12);
}

// Runs of digits, short and long (to 300,000 bytes), each with several odd bytes: a few
// anywhere, a stretch of them longer than a block of the scan's, or one every few bytes over
// a stretch. The same runs at every call.
inline std::vector<std::string> runs_with_odd_bytes()
{
    std::mt19937 random(20261224);
    const auto pick = [&](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    const std::string odd = odd_bytes();
    const std::size_t lengths[] = {200, 1000, 5000, 300000};
    std::vector<std::string> runs;
    for (int run = 0; run < 90; ++run) {
        std::string text(lengths[pick(4)], '0');
        for (char &c : text) {
            c = static_cast<char>('0' + pick(10));
        }
        const char one = odd[pick(odd.size())];
        const auto odd_byte = [&] { return pick(2) == 0 ? one : odd[pick(odd.size())]; };
        const std::size_t from = pick(text.size() - 150);
        switch (run % 3) {
        case 0:
            for (std::size_t i = 2 + pick(7); i > 0; --i) {
                text[pick(text.size())] = odd_byte();
            }
            break;
        case 1:
            for (std::size_t i = from; i < from + 64 + pick(80); ++i) {
                text[i] = odd_byte();
            }
            break;
        default:
            for (std::size_t i = from, gap = 1 + pick(9); i < text.size() && i < from + 300;
                 i += gap) {
                text[i] = odd_byte();
            }
            break;
        }
        runs.push_back(text);
    }
    return runs;
}
