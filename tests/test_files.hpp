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
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// How a scratch file is made, opened again and removed on each platform. The descriptors are
// for reading and writing, -1 on failure with errno set.
namespace scratch_files
{
#ifdef _WIN32
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

inline int process_id()
{
    return static_cast<int>(GetCurrentProcessId());
}

inline int descriptor_of(HANDLE h)
{
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST : EACCES;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
    }
    return fd;
}

// Deleted as its last handle is closed, at the process's end too: a death test's child, which
// runs the test again from its start and makes files of its own, leaves none behind. Opening
// it again takes FILE_SHARE_DELETE.
inline int create_new(const std::string &name)
{
    return descriptor_of(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE,
                                     nullptr));
}

inline int open_existing(const std::string &name)
{
    return descriptor_of(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

inline int open_for_reading(const std::string &name)
{
    const HANDLE h = CreateFileA(name.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    const int fd = h == INVALID_HANDLE_VALUE
                       ? -1
                       : _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0 && h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
    }
    return fd;
}

inline std::FILE *stream_of(int fd, const char *mode = "w+b")
{
    std::FILE *stream = _fdopen(fd, mode);
    if (stream == nullptr) {
        _close(fd);
    }
    return stream;
}

// Closing removes it: a removal by name afterwards could hit a file of the same name that
// another process (under another Wine server, which hands out the same ids) has made since.
inline void close_and_remove(std::FILE *f, const std::string & /*name*/)
{
    std::fclose(f);
}
#else
inline int process_id()
{
    return static_cast<int>(getpid());
}

inline int create_new(const std::string &name)
{
    return open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
}

inline int open_existing(const std::string &name)
{
    return open(name.c_str(), O_RDWR);
}

inline int open_for_reading(const std::string &name)
{
    return open(name.c_str(), O_RDONLY);
}

inline std::FILE *stream_of(int fd, const char *mode = "w+b")
{
    std::FILE *stream = fdopen(fd, mode);
    if (stream == nullptr) {
        close(fd);
    }
    return stream;
}

inline void close_and_remove(std::FILE *f, const std::string &name)
{
    std::fclose(f);
    std::remove(name.c_str());
}
#endif
} // namespace scratch_files

// A scratch file in the working directory, removed when done with. Its name holds the id of
// the process, and it is made only where no file is, so that runs side by side in one folder
// never share one; a name that is taken (left by a run that died) is passed over. Not
// tmpfile(): under Wine, processes that call it at once can be handed the same name.
class scratch_file
{
  public:
    // A file holding contents, positioned at its start.
    explicit scratch_file(const std::string &contents = "")
    {
        static unsigned count = 0;
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string stem = std::string(test->test_suite_name()) + "." + test->name() + "." +
                                 std::to_string(scratch_files::process_id()) + ".";
        int fd = -1;
        do {
            name_ = stem + std::to_string(count++) + ".tmp";
            fd = scratch_files::create_new(name_);
        } while (fd < 0 && errno == EEXIST);
        file_ = fd < 0 ? nullptr : scratch_files::stream_of(fd);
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
    ~scratch_file() { scratch_files::close_and_remove(file_, name_); }

    [[nodiscard]] std::FILE *get() const { return file_; }
    [[nodiscard]] const std::string &name() const { return name_; }
    // Another stream on the file, opened by its name, for reading and writing.
    [[nodiscard]] std::FILE *open_again() const
    {
        const int fd = scratch_files::open_existing(name_);
        return fd < 0 ? nullptr : scratch_files::stream_of(fd);
    }

    // Leaves the file open for reading only, at its start, so that no one holds it for writing
    // and the system will hold it against writers for a reader of it. Nothing can be written
    // to it from then on.
    void keep_for_reading()
    {
        const int fd = scratch_files::open_for_reading(name_);
        std::FILE *reader = fd < 0 ? nullptr : scratch_files::stream_of(fd, "rb");
        if (reader == nullptr) {
            std::perror(name_.c_str());
            std::abort();
        }
        std::fclose(file_);
        file_ = reader;
    }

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
