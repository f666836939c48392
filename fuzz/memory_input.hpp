// Bytes in memory as a file descriptor, for driving the programs' readers from a fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// Returns a descriptor positioned at the start of a file in memory holding exactly the
// given bytes; the same file is reused from one call to the next. Aborts if it cannot.
inline int memory_input(const std::uint8_t *data, std::size_t size)
{
    static const int fd = memfd_create("fuzz-input", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0) {
        std::abort();
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count =
            pwrite(fd, data + written, size - written, static_cast<off_t>(written));
        if (count <= 0) {
            std::abort();
        }
        written += static_cast<std::size_t>(count);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) {
        std::abort();
    }
    return fd;
}

// What a writer wrote into a stream in memory.
class memory_output
{
  public:
    memory_output() : out_(open_memstream(&text_, &length_))
    {
        if (out_ == nullptr) {
            std::abort();
        }
    }
    memory_output(const memory_output &) = delete;
    memory_output &operator=(const memory_output &) = delete;
    ~memory_output()
    {
        if (out_ != nullptr) {
            std::fclose(out_);
        }
        std::free(text_);
    }
    [[nodiscard]] std::FILE *get() const { return out_; }
    std::string text()
    {
        std::fclose(out_);
        out_ = nullptr;
        return {text_, length_};
    }

  private:
    char *text_ = nullptr;
    std::size_t length_ = 0;
    std::FILE *out_;
};
