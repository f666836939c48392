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

namespace
{

input_result put(const char *bytes, std::size_t count, std::FILE *out)
{
    if (count > 0 && std::fwrite(bytes, 1, count, out) != count) {
        return {input_result::write_failed, errno};
    }
    return input_result::ok;
}

} // namespace

input_result write_block(version_gate *gate, const char *bytes, std::size_t count, std::FILE *out)
{
    if (!one_version(gate)) {
        return input_result::input_changed;
    }
    return put(bytes, count, out);
}

bool may_write_where_it_lies(std::FILE *out)
{
    return writes_from_file_end_by_themselves(fileno(out));
}

input_result write_block_where_it_lies(version_gate *gate, const char *bytes, std::size_t count,
                                       std::FILE *out)
{
    if (!one_version(gate)) {
        return input_result::input_changed;
    }
    begin_write_from_file();
    const input_result o = put(bytes, count, out); // its cause taken before anything moves errno
    end_write_from_file();
    return o;
}
