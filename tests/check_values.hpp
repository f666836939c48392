// The check value of a text by the plain rule, as the token scan gives it for an operand.
#pragma once

#include "digits/check_value.hpp"

#include <string>

inline check_value check_of(const std::string &text)
{
    check_value check;
    fold_bytes(check, text.data(), text.size(), 0);
    return check;
}
