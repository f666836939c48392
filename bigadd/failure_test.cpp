// Tests of the one way a run fails: the line it writes, and a change that explains a failure.
#include "failure.hpp"
#include "input/input.hpp"
#include "input_texts.hpp"
#include "read_token.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

// What fail writes on standard error for o, caught in a file, and the status it gives.
std::string line_of(input &in, outcome o)
{
    const scratch_file caught;
#ifdef _WIN32
    const int saved = _dup(2);
    _dup2(caught.descriptor(), 2);
    EXPECT_EQ(fail(in, o), 1);
    _dup2(saved, 2);
    _close(saved);
#else
    const int saved = dup(2);
    dup2(caught.descriptor(), 2);
    EXPECT_EQ(fail(in, o), 1);
    dup2(saved, 2);
    close(saved);
#endif
    return caught.contents();
}

TEST(fail, writes_one_line_naming_the_program_and_the_cause)
{
    const struct {
        outcome o;
        std::string what;
    } cases[] = {
        {{outcome::read_failed, EIO},
         std::string("cannot read standard input: ") + std::strerror(EIO)},
        {{outcome::write_failed, ENOSPC},
         std::string("cannot write standard output: ") + std::strerror(ENOSPC)},
        // A write seen to have failed only by the stream's error flag: no cause is made up.
        {{outcome::write_failed, 0}, "cannot write standard output"},
        {{outcome::read_failed, 0}, "cannot read standard input"},
        {{outcome::no_memory, ENOMEM}, "not enough memory for the operands"},
        {outcome::input_changed, "standard input changed while it was read"},
        // An input that was never mapped cannot have changed under a write from it.
        {{outcome::write_failed, EFAULT},
         std::string("cannot write standard output: ") + std::strerror(EFAULT)},
    };
    input in;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(line_of(in, c.o), PROGRAM_NAME ": " + c.what + "\n");
    }
}

#ifndef _WIN32
// A file cut inside its last page reads as zero bytes past its new end, which the scan takes
// for no digits: the change is told, as it explains the failure.
TEST(fail, tells_a_change_instead_of_the_failure_it_explains)
{
    const scratch_file f(std::string(10000, '5') + " 6\n");
    input in;
    in.open(f.descriptor());
    ASSERT_TRUE(is_mapped(in.kept_in()));
    ASSERT_EQ(ftruncate(f.descriptor(), 9900), 0);
    token a;
    ASSERT_EQ(read_token(in, a), outcome::ok);
    EXPECT_FALSE(a.all_digits);
    EXPECT_EQ(line_of(in, {outcome::write_failed, EIO}),
              PROGRAM_NAME ": standard input changed while it was read\n");
}

// A write from a held mapping fails with EFAULT where the file was cut under it, as an open
// for reading with O_TRUNC does without breaking the lease: the size, asked at the end, tells
// the change. Uncut, EFAULT is the system's own, and told as it is.
TEST(fail, tells_a_held_file_cut_without_a_break_as_a_change)
{
    scratch_file f(std::string(10000, '5') + " 6\n");
    f.keep_for_reading();
    for (const bool cut : {false, true}) {
        input in;
        in.open(f.descriptor());
        ASSERT_EQ(in.kept_in(), where_kept::held_file);
        token a;
        ASSERT_EQ(read_token(in, a), outcome::ok);
        if (cut) {
            const int cutter = open(f.name().c_str(), O_RDONLY | O_TRUNC);
            ASSERT_GE(cutter, 0);
            close(cutter);
        }
        EXPECT_EQ(line_of(in, {outcome::write_failed, EFAULT}),
                  cut ? PROGRAM_NAME ": standard input changed while it was read\n"
                      : PROGRAM_NAME ": cannot write standard output: " +
                            std::string(std::strerror(EFAULT)) + "\n");
    }
}
#endif

} // namespace
