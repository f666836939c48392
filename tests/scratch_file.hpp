// A scratch file for a unit test, in the working directory and removed when done with. Not
// tmpfile(): under Wine, processes that call it at once can be handed the same name.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

  private:
    std::string name_;
    std::FILE *file_ = nullptr;
};
