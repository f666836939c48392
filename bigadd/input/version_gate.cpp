// The answer to "still one version?", and each block of output written only after it.
#include "version_gate.hpp"

#include "input_platform.hpp"

#include <cerrno>

bool version_gate::one_version()
{
    // Asked once the block's bytes are read: the hold broken by then, they may be of the
    // writer's version; not yet, they are all of the one before.
    if (!shut_ && held_ && !hold_unbroken()) {
        shut_ = true;
    }
    return !shut_;
}

bool version_gate::one_version_at_end()
{
    // A hold that the system took back unseen (its break time passed), or a cut that breaks
    // no lease (an open for reading with O_TRUNC), shows only here.
    if (!shut_ && held_ && (!hold_stands() || stamp_of(fd_).size != size_)) {
        shut_ = true;
    }
    return one_version();
}

outcome write_block(version_gate *gate, const char *bytes, std::size_t count, std::FILE *out)
{
    if (!one_version(gate)) {
        return outcome::input_changed;
    }
    if (count > 0 && std::fwrite(bytes, 1, count, out) != count) {
        return {outcome::write_failed, errno};
    }
    return outcome::ok;
}

bool may_write_where_it_lies(std::FILE *out)
{
    return writes_from_file_end_by_themselves(fileno(out));
}

outcome write_block_where_it_lies(version_gate *gate, const char *bytes, std::size_t count,
                                  std::FILE *out)
{
    if (!one_version(gate)) {
        return outcome::input_changed;
    }
    begin_write_from_file();
    const bool written = count == 0 || std::fwrite(bytes, 1, count, out) == count;
    const int error = errno;
    end_write_from_file();
    if (!written) {
        return {outcome::write_failed, error};
    }
    return outcome::ok;
}
