// Files for the unit tests of the programs' readers and writers.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// A scratch file in the working directory, removed when done with. Not tmpfile(): under
// Wine, processes that call it at once can be handed the same name.
class scratch_file
{
  public:
    // A file holding contents, positioned at its start.
    explicit scratch_file(const std::string &contents = "")
    {
        static int count = 0;
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        name_ = std::string(test->test_suite_name()) + "." + test->name() + "." +
                std::to_string(count++) + ".tmp";
        file_ = std::fopen(name_.c_str(), "w+b");
        if (file_ == nullptr) {
            std::perror(name_.c_str());
            std::abort();
        }
        std::fwrite(contents.data(), 1, contents.size(), file_);
        std::fflush(file_);
        std::rewind(file_);
    }
    scratch_file(const scratch_file &) = delete;
    scratch_file &operator=(const scratch_file &) = delete;
    ~scratch_file()
    {
        std::fclose(file_);
        std::remove(name_.c_str());
    }

    [[nodiscard]] std::FILE *get() const { return file_; }

    [[nodiscard]] int descriptor() const
    {
#ifdef _WIN32
        return _fileno(file_);
#else
        return fileno(file_);
#endif
    }

    // Everything the file holds, read from its start.
    [[nodiscard]] std::string contents() const
    {
        std::rewind(file_);
        std::string text;
        for (int c = std::getc(file_); c != EOF; c = std::getc(file_)) {
            text.push_back(static_cast<char>(c));
        }
        return text;
    }

    // What the next reader of the file gets: the rest from its present offset.
    [[nodiscard]] std::string rest() const
    {
        std::string text;
        char buffer[4096];
        for (;;) {
#ifdef _WIN32
            const int count = _read(descriptor(), buffer, sizeof buffer);
#else
            const ssize_t count = read(descriptor(), buffer, sizeof buffer);
#endif
            if (count <= 0) {
                return text;
            }
            text.append(buffer, static_cast<std::size_t>(count));
        }
    }

  private:
    std::string name_;
    std::FILE *file_ = nullptr;
};

// Both ways that a program's reader has its input: the file mapped, and the file read as it
// comes (as when it cannot be mapped; a pipe reads so too, but has no rest to leave).
enum class way { mapped, read };

template <typename reader> void open_as(reader &in, const scratch_file &f, way w)
{
    if (w == way::mapped) {
        open_input(in, f.descriptor());
    } else {
        in.fd = f.descriptor();
        in.offset = 0;
    }
}

// What a program's reader, done with reading from f, leaves for the next reader of the file.
// On Windows, where it leaves the file's offset where its reads took it, that is what it
// holds unused as well as the rest of the file.
template <typename reader> std::string left_unread(reader &in, const scratch_file &f)
{
    leave_rest(in);
#ifdef _WIN32
    return std::string(in.bytes + in.next, in.size - in.next) + f.rest();
#else
    return f.rest();
#endif
}
