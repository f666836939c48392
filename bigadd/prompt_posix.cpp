// Writing the prompts on POSIX: a terminal in another character set gets them converted.
#include "prompt.hpp"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Character sets in which the GBK bytes already read as the prompt.
bool is_gbk_compatible(std::string codeset)
{
    std::erase_if(codeset, [](char c) { return c == '-' || c == '_'; });
    std::transform(codeset.begin(), codeset.end(), codeset.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    return codeset == "GBK" || codeset == "GB18030" || codeset == "CP936" || codeset == "MS936" ||
           codeset == "WINDOWS936" || codeset == "936";
}

// The character set of the user's locale. The locale is taken only for this question and
// set to "C" again at once, as the program starts in, so that nothing else it does depends
// on the user's.
std::string terminal_codeset()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return "";
    }
    std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return codeset;
}

// Converts prompt from GBK to codeset into out, which has room for size bytes; returns the
// length of the result, or 0 if the character set cannot express it.
std::size_t convert(const char *prompt, const std::string &codeset, char *out, std::size_t size)
{
    iconv_t converter = iconv_open(codeset.c_str(), "GBK");
    // (iconv_t)-1 is how iconv_open reports failure.
    if (converter == reinterpret_cast<iconv_t>(-1)) { // NOLINT(performance-no-int-to-ptr)
        return 0;
    }
    char *in = const_cast<char *>(prompt); // iconv's interface; the input is only read
    std::size_t in_left = std::strlen(prompt);
    char *next = out;
    std::size_t out_left = size;
    const bool converted =
        iconv(converter, &in, &in_left, &next, &out_left) != static_cast<std::size_t>(-1) &&
        in_left == 0 &&
        iconv(converter, nullptr, nullptr, &next, &out_left) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    return converted ? size - out_left : 0;
}

// Whether standard output is a regular file, which no one reads while the program waits.
bool output_is_file()
{
    struct stat status = {};
    return fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

bool write_prompt(const char *prompt)
{
    // A terminal that shows another character set would turn the GBK bytes into garbage;
    // files and pipes always get them unchanged.
    if (isatty(STDOUT_FILENO) != 0) {
        const std::string codeset = terminal_codeset();
        if (!codeset.empty() && !is_gbk_compatible(codeset)) {
            char converted[64];
            const std::size_t length = convert(prompt, codeset, converted, sizeof converted);
            if (length > 0) {
                return std::fwrite(converted, 1, length, stdout) == length &&
                       std::fflush(stdout) == 0;
            }
        }
    }
    return std::fputs(prompt, stdout) >= 0 && (output_is_file() || std::fflush(stdout) == 0);
}
