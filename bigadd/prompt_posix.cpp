#include "prompt.hpp"

#include <cstdio>

bool write_prompt(const char *prompt)
{
    return std::fputs(prompt, stdout) >= 0 && std::fflush(stdout) == 0;
}
