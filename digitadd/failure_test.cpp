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
        {outcome::a_not_decimal, "operand a is not a decimal number"},
        {outcome::b_not_decimal, "operand b is not a decimal number"},
        {outcome::operand_too_long, "an operand is too long for the digit arrays"},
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
#endif

} // namespace
