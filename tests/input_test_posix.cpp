// Tests of the input on POSIX: a mapped file's faults and changes, and a long input read as it
// comes, in the buffer and in the region.
#include "input/input.hpp"
#include "input/input_platform.hpp"
#include "input/region.hpp"
#include "input_texts.hpp"
#include "read_token.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// qemu-user, which runs the s390x build's tests, hands a fault's address on wrongly, so the
// handler, which acts only on a fault inside the mapping, rightly leaves the fault alone.
#ifdef __s390x__
#define SKIP_WHERE_THE_FAULT_ADDRESS_IS_WRONG()                                                    \
    GTEST_SKIP() << "qemu-user hands an s390x fault's address on wrongly"
#else
#define SKIP_WHERE_THE_FAULT_ADDRESS_IS_WRONG()
#endif

// Opens in on f, mapped, a fault in the mapping ending the run with "PROGRAM: changed",
// and standard error sent to error where given; exits 2 where that cannot be done.
void open_mapped(input &in, const scratch_file &f, const scratch_file *error = nullptr)
{
    in.open(f.descriptor());
    in.end_run_on_fault(PROGRAM_NAME ": changed\n");
    if (!is_mapped(in.kept_in()) ||
        (error != nullptr && dup2(error->descriptor(), STDERR_FILENO) < 0)) {
        std::_Exit(2);
    }
}

// Cuts the file that in maps to nothing and reads from it, which must end the run with the
// handler's line and status 1: exits 2 where the file cannot be cut, and 3 where the run
// goes on.
[[noreturn]] void read_when_cut(input &in, const scratch_file &f)
{
    if (ftruncate(f.descriptor(), 0) != 0) {
        std::_Exit(2);
    }
    token t;
    read_token(in, t);
    std::_Exit(3);
}

// What the fault handler writes, byte for byte, read back from a file standing in for
// standard error.
TEST(input_death, ends_the_run_when_a_mapped_file_is_cut)
{
    SKIP_WHERE_THE_FAULT_ADDRESS_IS_WRONG();
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    const scratch_file error;
    EXPECT_EXIT(
        {
            input in;
            open_mapped(in, f, &error);
            read_when_cut(in, f);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_EQ(error.contents(), PROGRAM_NAME ": changed\n");
}

// A parent may hand SIGBUS on blocked; the fault must still be told, not kill the run.
TEST(input_death, tells_the_fault_when_sigbus_was_blocked)
{
    SKIP_WHERE_THE_FAULT_ADDRESS_IS_WRONG();
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    EXPECT_EXIT(
        {
            sigset_t bus;
            sigemptyset(&bus);
            sigaddset(&bus, SIGBUS);
            sigprocmask(SIG_BLOCK, &bus, nullptr);
            input in;
            open_mapped(in, f);
            read_when_cut(in, f);
        },
        testing::ExitedWithCode(1), "^" PROGRAM_NAME ": changed\n$");
}

// A SIGBUS that is no fault in the mapping is not explained as one. (Standard error goes to
// a file, so that an emulator may report the signal there.)
TEST(input_death, leaves_other_sigbus_to_its_default_action)
{
    const scratch_file f(std::string(1 << 20, '5') + "\n");
    const scratch_file error;
    EXPECT_EXIT(
        {
            input in;
            open_mapped(in, f, &error);
            kill(getpid(), SIGBUS);
            std::_Exit(3);
        },
        testing::KilledBySignal(SIGBUS), "");
    EXPECT_EQ(error.contents().find("changed"), std::string::npos);
}

// Whether /proc/locks shows a read lease of this process on the file at fd.
bool leased_here(int fd)
{
    struct stat status = {};
    if (fstat(fd, &status) != 0) {
        return false;
    }
    // "1: LEASE  ACTIVE    READ  4242 08:01:1234 0 EOF": the pid, then major:minor:inode.
    std::string pid = " ";
    pid.append(std::to_string(getpid())).append(" ");
    std::string inode = ":";
    inode.append(std::to_string(status.st_ino)).append(" ");
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find("LEASE") != std::string::npos && line.find("READ") != std::string::npos &&
            line.find(pid) != std::string::npos && line.find(inode) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A file that no one has open for writing is held against writers while it is read, by the
// system's lease; one that a writer has open (here the test's own stream) is read through
// checked copies, as is one the tests ask to be.
TEST(input, holds_a_file_against_writers_where_the_system_will)
{
    scratch_file f("123 456\n");
    for (const input_way w : {input_way::best, input_way::map_unheld}) {
        input in;
        in.open(f.descriptor(), w);
        EXPECT_EQ(in.kept_in(), where_kept::checked_file);
        EXPECT_FALSE(leased_here(f.descriptor()));
    }
    f.keep_for_reading();
    {
        input in;
        in.open(f.descriptor(), input_way::map_unheld);
        EXPECT_EQ(in.kept_in(), where_kept::checked_file);
        EXPECT_FALSE(leased_here(f.descriptor()));
    }
    input in;
    in.open(f.descriptor());
    ASSERT_EQ(in.kept_in(), where_kept::held_file);
    EXPECT_TRUE(leased_here(f.descriptor()));
    token a;
    ASSERT_EQ(read_token(in, a), outcome::ok);
    EXPECT_EQ(text_of(in.bytes(), a.begin, a.length), "123");
    EXPECT_TRUE(in.one_version_at_end());
}

// A writer's open breaks the hold, and the gate is shut from then on. The lease is given up at
// once, so that the writer goes on while the program is busy elsewhere; but during a write
// from where the held file's bytes lie, only as the write ends, so that what the write read is
// of the version before.
TEST(input, a_writer_that_breaks_the_hold_shuts_the_gate)
{
    for (const bool writing : {false, true}) {
        SCOPED_TRACE(writing ? "during a write from the file" : "between writes");
        scratch_file f("123 456\n");
        f.keep_for_reading();
        input in;
        in.open(f.descriptor());
        ASSERT_EQ(in.kept_in(), where_kept::held_file);
        ASSERT_TRUE(in.gate().one_version());
        if (writing) {
            begin_write_from_file();
        }
        const pid_t writer = fork();
        if (writer == 0) {
            const int fd = open(f.name().c_str(), O_WRONLY);
            _exit(fd < 0 ? 1 : 0);
        }
        ASSERT_GT(writer, 0);
        int status = 0;
        if (writing) {
            usleep(200'000); // until the break's signal comes, which ends the sleep
            EXPECT_EQ(waitpid(writer, &status, WNOHANG), 0) << "the writer did not wait";
            end_write_from_file();
        }
        ASSERT_EQ(waitpid(writer, &status, 0), writer); // the gate not asked meanwhile
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_FALSE(in.gate().one_version());
        EXPECT_FALSE(in.one_version_at_end());
    }
}

// A file cut inside its last page reads as zero bytes there; the input tells that it shrank.
TEST(input, tells_when_a_mapped_file_shrank)
{
    const scratch_file f(std::string(10000, '5') + "\n");
    input in;
    in.open(f.descriptor());
    ASSERT_TRUE(is_mapped(in.kept_in()));
    ASSERT_EQ(ftruncate(f.descriptor(), 9900), 0);
    token t;
    ASSERT_EQ(read_token(in, t), outcome::ok);
    EXPECT_FALSE(t.all_digits);
    EXPECT_FALSE(in.one_version_at_end());
}

// Read through checked copies, every block the scan read is compared again once it has
// ended, before any output: a digit written over another behind the scan, which leaves
// every byte a digit, and a block of blanks that only the scan reads, changed after the scan
// passed it while b changes before the scan reaches it. Either way the bytes scanned were
// of no one version. A change after the comparison is the readers' to find.
TEST(input, compares_every_block_the_scan_read_once_it_has_ended)
{
    const std::string blanks(3 * fingerprint_block, ' ');
    const std::size_t b_at = 1 + blanks.size();
    // A byte written at a place, if given, as the scan has read a, and as it has read b.
    struct change {
        std::size_t at = 0;
        char to = 0;
    };
    const struct {
        const char *name;
        std::string contents;
        change after_a;
        change after_b;
    } cases[] = {
        {"a digit of a, behind the scan", std::string(10000, '5') + " 6\n", {5000, '6'}, {}},
        {"a blank between a and b behind the scan, b ahead of it",
         "1" + blanks + "2\n",
         {b_at, '3'},
         {1 + fingerprint_block + 7, '9'}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const scratch_file f(c.contents);
        input in;
        in.open(f.descriptor(), input_way::map_unheld);
        ASSERT_EQ(in.kept_in(), where_kept::checked_file);
        token a;
        token b;
        ASSERT_EQ(read_token(in, a), outcome::ok);
        const auto make = [&f](const change &made) {
            return made.to == 0 ||
                   pwrite(f.descriptor(), &made.to, 1, static_cast<off_t>(made.at)) == 1;
        };
        ASSERT_TRUE(make(c.after_a));
        ASSERT_EQ(read_token(in, b), outcome::ok);
        ASSERT_TRUE(make(c.after_b));
        in.finish();
        EXPECT_FALSE(in.gate().one_version());
    }
    const scratch_file f("123 456\n");
    input in;
    in.open(f.descriptor(), input_way::map_unheld);
    token a;
    ASSERT_EQ(read_token(in, a), outcome::ok);
    in.finish();
    EXPECT_TRUE(in.gate().one_version());
    EXPECT_TRUE(in.one_version_at_end());
}

// The blocks of runs that the caller reads first through checked copies (bigadd's echo) are
// not compared by finish(), but by those reads, before anything made of them is written; and
// at the end, where the reads did not reach them. Blocks outside the runs finish() compares
// still: here blanks between a and b that only the scan reads.
TEST(input, leaves_the_blocks_of_runs_read_first_to_their_reads)
{
    const std::string a(3 * fingerprint_block, '5');
    const std::string blanks(2 * fingerprint_block, ' ');
    const std::string contents = a + blanks + "6\n";
    const std::size_t in_a = fingerprint_block + 7;
    // In the block that begins where a ends.
    const std::size_t in_blanks = a.size() + 3;
    const struct {
        const char *name;
        std::size_t changed_at; // none where past the contents
        char to;
        bool reads_a;
        bool open_after_finish;
        bool one_version_at_end;
        bool grown_after_reads = false;
    } cases[] = {
        {"no change, a read", contents.size(), 0, true, true, true},
        // The size is compared once, as finish() compares the blocks, as where none are left.
        {"no change, a read, the file grown after", contents.size(), 0, true, true, true, true},
        {"no change, a not read", contents.size(), 0, false, true, true},
        {"a digit of a, then a read", in_a, '7', true, true, false},
        {"a digit of a, a not read", in_a, '7', false, true, false},
        {"a blank outside the runs", in_blanks, '\t', false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const scratch_file f(contents);
        input in;
        in.open(f.descriptor(), input_way::map_unheld);
        ASSERT_EQ(in.kept_in(), where_kept::checked_file);
        token ta;
        token tb;
        ASSERT_EQ(read_token(in, ta), outcome::ok);
        ASSERT_EQ(read_token(in, tb), outcome::ok);
        if (c.changed_at < contents.size()) {
            ASSERT_EQ(pwrite(f.descriptor(), &c.to, 1, static_cast<off_t>(c.changed_at)), 1);
        }
        const byte_run read_first[] = {{ta.begin, ta.length}, {tb.begin, tb.length}};
        const input_bytes bytes = in.finish(read_first);
        EXPECT_EQ(in.gate().one_version(), c.open_after_finish);
        if (c.reads_a) {
            std::vector<char> room(reader_room);
            operand_reader reader(bytes.operand(ta.begin, ta.length), room.data());
            for (std::size_t p = 0; p < ta.length; p += fingerprint_block) {
                reader.read(p, std::min(fingerprint_block, ta.length - p));
            }
            // The change is found before any of its block is written.
            EXPECT_EQ(in.gate().one_version(), c.changed_at >= contents.size());
        }
        if (c.grown_after_reads) {
            ASSERT_EQ(pwrite(f.descriptor(), "7", 1, static_cast<off_t>(contents.size())), 1);
        }
        EXPECT_EQ(in.one_version_at_end(), c.one_version_at_end);
    }
}

// A file read as it comes is told changed by its stamp: a write during the reading moves it.
TEST(input, tells_when_a_file_read_as_it_comes_was_written)
{
    const scratch_file f(std::string(10000, '5') + "\n");
    const timespec long_ago[2] = {{0, 0}, {0, 0}};
    ASSERT_EQ(futimens(f.descriptor(), long_ago), 0);
    input in;
    in.open(f.descriptor(), input_way::read);
    ASSERT_EQ(in.kept_in(), where_kept::buffer);
    token t;
    ASSERT_EQ(read_token(in, t), outcome::ok);
    ASSERT_EQ(pwrite(f.descriptor(), "6", 1, 5000), 1);
    in.finish();
    EXPECT_FALSE(in.gate().one_version());
}

// An operand long enough to pass the 2 MiB after which an input read as it comes may go
// into a region, and to make that region grow twice: pseudo-random digits, so that a byte
// out of place shows.
std::string long_operand(std::size_t length = std::size_t{9} << 20)
{
    std::string a(length, '0');
    std::uint32_t x = 1;
    for (char &c : a) {
        x = x * 1103515245U + 12345U;
        c = static_cast<char>('0' + (x >> 16) % 10);
    }
    return a;
}

// Reads a then 1234 from f, as a pipe is read, the way w: what went wrong, or nothing.
std::string read_long(input &in, const scratch_file &f, const std::string &a, input_way w)
{
    in.open(f.descriptor(), w);
    token t;
    token u;
    if (read_token(in, t) != outcome::ok || read_token(in, u) != outcome::ok) {
        return "not read";
    }
    if (text_of(in.bytes(), t.begin, t.length) != a) {
        return "the long operand changed";
    }
    if (text_of(in.bytes(), u.begin, u.length) != "1234") {
        return "the short operand changed";
    }
    return "";
}

constexpr std::size_t mib = std::size_t{1} << 20;

// Every byte stays where it was read, across the move into the region and its growth, which
// doubles the writable part from the buffer's last 2 MiB: 4, 8, then 16 MiB for 9 MiB read.
// The region is aligned for huge pages, and released with the input.
TEST(input, holds_a_long_input_in_a_region)
{
    const std::string a = long_operand();
    const scratch_file f(a + " 1234\n");
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const char *begin = nullptr;
    {
        input in;
        ASSERT_EQ(read_long(in, f, a, input_way::read_into_region), "");
        ASSERT_EQ(in.kept_in(), where_kept::region);
        EXPECT_EQ(in.storage().size(), 16 * mib);
        begin = in.storage().data();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(begin) % (2 * mib), 0U);
        EXPECT_EQ(left_unread(in, f), "\n");
    }
    unsigned char resident = 0;
    EXPECT_NE(mincore(const_cast<char *>(begin), page, &resident), 0)
        << "the region's start is still mapped";
}

// An input read as it comes moves into the region once it outgrows the buffer's first 2 MiB,
// one huge page, twice that made writable there; a shorter one stays in the buffer.
TEST(input, moves_into_the_region_past_its_first_2_mib)
{
    const struct {
        std::size_t length;
        where_kept kept;
        std::size_t storage;
    } cases[] = {
        {mib, where_kept::buffer, 2 * mib},
        {2 * mib + 1, where_kept::region, 4 * mib},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " digits in a");
        const std::string a = long_operand(c.length);
        const scratch_file f(a + " 1234\n");
        input in;
        ASSERT_EQ(read_long(in, f, a, input_way::read_into_region), "");
        EXPECT_EQ(in.kept_in(), c.kept);
        EXPECT_EQ(in.storage().size(), c.storage);
    }
}

// The same bytes in the buffer, doubled by realloc.
TEST(input, holds_a_long_input_in_the_buffer)
{
    const std::string a = long_operand();
    const scratch_file f(a + " 1234\n");
    input in;
    ASSERT_EQ(read_long(in, f, a, input_way::read), "");
    EXPECT_EQ(in.kept_in(), where_kept::buffer);
    EXPECT_EQ(in.storage().size(), 16 * mib);
    EXPECT_EQ(left_unread(in, f), "\n");
}

// The region is as long as memory and swap, rounded up to whole huge pages, and at most half
// the address space.
TEST(input, reserves_a_region_of_whole_huge_pages)
{
    const std::uintmax_t half = std::uintmax_t{SIZE_MAX} / 2 + 1;
    const struct {
        std::uintmax_t memory;
        std::size_t length;
    } cases[] = {
        {0, 0},
        {1, 2 * mib},
        {2 * mib - 1, 2 * mib},
        {2 * mib, 2 * mib},
        {2 * mib + 1, 4 * mib},
        {(std::uintmax_t{1} << 30) + 4096, (std::size_t{1} << 30) + 2 * mib},
        {half, static_cast<std::size_t>(half)},
        {half + 1, static_cast<std::size_t>(half)},
        {UINTMAX_MAX, static_cast<std::size_t>(half)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(region_length(c.memory), c.length) << c.memory << " bytes of memory";
    }
}

// Huge pages refused to this process, as where they are set to never: the region does not
// pay.
TEST(input_death, takes_no_region_where_huge_pages_are_never_given)
{
    if (prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) < 0) {
        GTEST_SKIP() << "huge pages cannot be refused to a process here";
    }
    EXPECT_EXIT(
        {
            if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
                std::_Exit(2);
            }
            std::_Exit(region_pays() ? 3 : 0);
        },
        testing::ExitedWithCode(0), "^$");
}

#if defined(__x86_64__)
// Makes the kernel refuse every madvise(..., MADV_HUGEPAGE) of this process from now on, as
// one built without transparent huge pages does.
bool refuse_huge_page_advice()
{
    constexpr std::uint32_t advice_at = offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t);
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_madvise, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, advice_at),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, MADV_HUGEPAGE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(std::size(rules)), rules};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

// The advice for huge pages refused: the region is refused, and the buffer holds the input.
TEST(input_death, holds_a_long_input_where_the_advice_is_refused)
{
#if !defined(__x86_64__)
    GTEST_SKIP() << "the filter that refuses the advice is written for x86-64";
#else
    if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0) {
        GTEST_SKIP() << "no system call filters here";
    }
    const std::string a = long_operand();
    const scratch_file f(a + " 1234\n");
    EXPECT_EXIT(
        {
            if (!refuse_huge_page_advice()) {
                std::_Exit(2);
            }
            input in;
            const std::string wrong = read_long(in, f, a, input_way::read_into_region);
            std::fputs(wrong.c_str(), stderr);
            std::_Exit(!wrong.empty() ? 3 : in.kept_in() != where_kept::buffer ? 4 : 0);
        },
        testing::ExitedWithCode(0), "^$");
#endif
}

} // namespace
