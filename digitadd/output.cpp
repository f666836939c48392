// The end of a run's output, the same on every platform: flushed, checked and closed.
#include "output.hpp"
#include "failure.hpp"
#include "input/input.hpp"

#include <cerrno>
#include <cstdio>

int finish_run(input &in)
{
    if (std::fflush(stdout) != 0) {
        return fail(in, {outcome::write_failed, errno});
    }
    // The error flag too: a write that failed may have dropped the buffer, which leaves the
    // flush nothing to fail on. Every write is checked as it is made, so this is one that
    // hid its failure, and whatever errno holds now is no cause of it.
    if (std::ferror(stdout) != 0) {
        return fail(in, {outcome::write_failed, 0});
    }
    // Bytes read from a file written or cut meanwhile (past a new end in its last page they
    // read as zero bytes, not as a fault) may be of no one version of it.
    if (!in.one_version_at_end()) {
        return fail(in, outcome::input_changed);
    }
    // Closed and checked, as cat does: a file system may defer a write until the close (NFS,
    // a quota), and fail it only there.
    if (std::fclose(stdout) != 0) {
        return fail(in, {outcome::write_failed, errno});
    }
    return 0;
}
