// Slow, plainly correct references for the fuzz targets: what the programs must do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace reference
{

inline bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first two whitespace-delimited tokens of input; a missing one is empty.
inline std::pair<std::string, std::string> two_tokens(const std::string &input)
{
    std::string tokens[2];
    std::size_t i = 0;
    for (std::string &token : tokens) {
        while (i < input.size() && is_white_space(input[i])) {
            ++i;
        }
        while (i < input.size() && !is_white_space(input[i])) {
            token += input[i++];
        }
    }
    return {tokens[0], tokens[1]};
}

// The text a zero-terminated buffer holds: everything before its first zero byte.
inline std::string as_text(const std::string &token)
{
    return token.substr(0, token.find('\0'));
}

// The sum of two decimal texts as done on paper, each character counting as its code taken
// as a signed 8-bit value, from the units digit up.
inline std::string decimal_text_sum(std::string a, std::string b)
{
    std::reverse(a.begin(), a.end());
    std::reverse(b.begin(), b.end());
    std::string sum;
    int carry = 0;
    const auto step = [&](int x) {
        sum += static_cast<char>(48 + x % 10);
        carry = x / 10;
    };
    std::size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        step(carry + static_cast<signed char>(a[i]) + static_cast<signed char>(b[i]) - 96);
    }
    for (; i < a.size(); ++i) {
        step(static_cast<signed char>(a[i]) + carry - 48);
    }
    for (; i < b.size(); ++i) {
        step(static_cast<signed char>(b[i]) + carry - 48);
    }
    if (carry > 0) {
        sum += static_cast<char>(48 + carry);
    }
    std::reverse(sum.begin(), sum.end());
    return sum;
}

inline bool is_decimal(const std::string &token)
{
    return std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digits of the sum of two decimal numbers, as long as the longer one (its leading zeros
// kept), with a 1 in front when the top digits carry.
inline std::string digit_sum(const std::string &a, const std::string &b)
{
    const std::size_t n = std::max(a.size(), b.size());
    const std::string pa = std::string(n - a.size(), '0') + a;
    const std::string pb = std::string(n - b.size(), '0') + b;
    std::string sum(n, '0');
    int carry = 0;
    for (std::size_t i = n; i > 0; --i) {
        const int s = (pa[i - 1] - '0') + (pb[i - 1] - '0') + carry;
        sum[i - 1] = static_cast<char>('0' + s % 10);
        carry = s / 10;
    }
    return carry != 0 ? "1" + sum : sum;
}

} // namespace reference
