#include "read_token.hpp"

namespace
{

// The C locale's white space, fixed here so that no locale can change what ends a token.
bool is_white_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

bool read_token(std::FILE *in, std::string &token)
{
    token.clear();
    int c = std::getc(in);
    while (c != EOF && is_white_space(c)) {
        c = std::getc(in);
    }
    while (c != EOF && !is_white_space(c)) {
        token.push_back(static_cast<char>(c));
        c = std::getc(in);
    }
    if (c != EOF) {
        std::ungetc(c, in);
    }
    return std::ferror(in) == 0;
}
