// bigadd: prompts for two non-negative decimal integers a and b, echoes them and prints their
// sum, adding the digit characters as done on paper.
#include "decimal_text.hpp"
#include "prompt.hpp"
#include "read_token.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// "输入a:" and "输入b:" in GBK (code page 936), written as these bytes.
constexpr char prompt_a[] = "\xCA\xE4\xC8\xEB"
                            "a:";
constexpr char prompt_b[] = "\xCA\xE4\xC8\xEB"
                            "b:";

constexpr char read_failed[] = "cannot read standard input";
constexpr char write_failed[] = "cannot write standard output";

// Reports what failed and the cause that errno holds; returns the exit status for it.
int fail(const char *what)
{
    std::fprintf(stderr, "bigadd: %s: %s\n", what, std::strerror(errno));
    return 1;
}

// Writes label, text up to its terminator, and a line feed. Not printf, whose int count of
// bytes written cannot report texts longer than 2 GiB.
bool write_line(const char *label, const char *text)
{
    std::fputs(label, stdout);
    std::fwrite(text, 1, std::strlen(text), stdout);
    std::putc('\n', stdout);
    return std::ferror(stdout) == 0;
}

} // namespace

int main()
{
    try {
        input in;
        text_buffer a;
        text_buffer b;
        if (!write_prompt(prompt_a)) {
            return fail(write_failed);
        }
        if (!read_token(in, a)) {
            return fail(read_failed);
        }
        if (!write_prompt(prompt_b)) {
            return fail(write_failed);
        }
        if (!read_token(in, b)) {
            return fail(read_failed);
        }

        // Room for a final carry and the terminator; allocated before anything is echoed, so
        // that a lack of memory leaves no half-written run behind.
        text_buffer sum;
        sum.capacity = std::max(a.size, b.size) + 2;
        sum.data = static_cast<char *>(std::calloc(sum.capacity, 1));
        if (sum.data == nullptr) {
            throw std::bad_alloc();
        }

        if (!write_line("a:", a.data) || !write_line("b:", b.data)) {
            return fail(write_failed);
        }
        add_decimal_texts(a.data, b.data, sum.data);
        if (!write_line("a+b:", sum.data) || std::fflush(stdout) != 0) {
            return fail(write_failed);
        }
        return 0;
    } catch (const std::bad_alloc &) {
        std::fputs("bigadd: not enough memory for the operands\n", stderr);
        return 1;
    }
}
