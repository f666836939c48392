// Files for the unit tests of the programs' readers and writers.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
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
    [[nodiscard]] const std::string &name() const { return name_; }

    // Makes the file hold contents instead, positioned at its start: cheaper than a new file
    // for a table of many inputs.
    void reset(const std::string &contents) const
    {
        std::rewind(file_);
        std::fwrite(contents.data(), 1, contents.size(), file_);
        std::fflush(file_);
#ifdef _WIN32
        const int cut = _chsize_s(descriptor(), static_cast<long long>(contents.size()));
#else
        const int cut = ftruncate(descriptor(), static_cast<off_t>(contents.size()));
#endif
        if (cut != 0) {
            std::perror(name_.c_str());
            std::abort();
        }
        std::rewind(file_);
    }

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

// Bytes that end where a readable page ends, with a page that cannot be read right after
// them, or that begin where one begins, with such a page right before them: a read one byte
// past their end or before their start faults at once instead of landing on something
// harmless.
class guarded_bytes
{
  public:
    enum class guard { after, before };

    explicit guarded_bytes(const std::string &bytes, guard where = guard::after)
    {
        const std::size_t page = page_size();
        const std::size_t pages = (bytes.size() + page - 1) / page + 1;
        length_ = pages * page;
#ifdef _WIN32
        region_ = static_cast<char *>(
            VirtualAlloc(nullptr, length_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        char *const guard_page = where == guard::after ? region_ + length_ - page : region_;
        DWORD old = 0;
        if (region_ == nullptr || VirtualProtect(guard_page, page, PAGE_NOACCESS, &old) == 0) {
            std::abort();
        }
#else
        void *region =
            mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED) {
            std::abort();
        }
        region_ = static_cast<char *>(region);
        char *const guard_page = where == guard::after ? region_ + length_ - page : region_;
        if (mprotect(guard_page, page, PROT_NONE) != 0) {
            std::abort();
        }
#endif
        data_ = where == guard::after ? region_ + length_ - page - bytes.size() : region_ + page;
        if (!bytes.empty()) {
            std::memcpy(data_, bytes.data(), bytes.size());
        }
    }
    guarded_bytes(const guarded_bytes &) = delete;
    guarded_bytes &operator=(const guarded_bytes &) = delete;
    ~guarded_bytes()
    {
#ifdef _WIN32
        VirtualFree(region_, 0, MEM_RELEASE);
#else
        munmap(region_, length_);
#endif
    }

    [[nodiscard]] const char *data() const
    {
        return data_;
    }
    [[nodiscard]] char *data()
    {
        return data_;
    }

  private:
    static std::size_t page_size()
    {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
    }

    char *region_ = nullptr;
    std::size_t length_ = 0;
    char *data_ = nullptr;
};

// What a program's reader, done with reading from f, leaves for the next reader of the file.
template <typename reader> std::string left_unread(reader &in, const scratch_file &f)
{
    in.finish();
    return f.rest();
}

#ifdef __GLIBC__
// A stream whose first write fails and whose later ones succeed, as a socket's does after one
// timeout.
inline std::FILE *failing_once()
{
    static bool failed = false;
    failed = false;
    cookie_io_functions_t io = {};
    io.write = [](void *, const char *, std::size_t size) -> ssize_t {
        if (!failed) {
            failed = true;
            errno = EAGAIN;
            return 0; // nothing written: glibc takes -1 for a count here
        }
        return static_cast<ssize_t>(size);
    };
    return fopencookie(nullptr, "w", io);
}
#endif

// Whether a table of a stranger at every position of tokens of every length tries position at
// of a token of length. Everywhere but under Wine it tries them all; there each run of a
// reader costs a millisecond, and the whole table four minutes, so it tries the ends of the
// token and the edges of the scan's 16-byte steps, where its code changes course.
inline bool position_tried(std::size_t at, std::size_t length)
{
#ifdef _WIN32
    return at < 2 || at + 2 > length || at % 16 == 0 || at % 16 == 15;
#else
    (void)at;
    (void)length;
    return true;
#endif
}
