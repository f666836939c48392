"""What a run on a file that another process changes may give, and what is wrong with what it
gave: the line saying that standard input changed and status 1, or the exact bytes of a run on
one version of the file and status 0; and the file itself, made for a run."""

import mmap
import os
import tempfile

from cases import decimal_sum
from session import PROMPT_A, PROMPT_B, session


class Version:
    """A version of the file on standard input, and the bytes a run on it writes."""

    def __init__(self, program, contents):
        self.contents = contents
        a, b = contents.split()
        total = decimal_sum(a, b)
        self.output = session(a, b, total) if program == "bigadd" else total


def changed_line(program, line_end=b"\n"):
    """The line a run ends with where it saw standard input change, ended as the build ends
    lines."""
    return f"{program}: standard input changed while it was read".encode() + line_end


def scratch_file(directory, contents):
    """A new file of contents in a directory of its own in directory, written back now, so
    that no writeback cleans its pages later; its path. The run's files go beside it, and
    the directory is removed once the run is done: a run's files are large."""
    path = os.path.join(tempfile.mkdtemp(dir=directory), "f")
    with open(path, "xb") as f:
        f.write(contents)
        f.flush()
        os.fsync(f.fileno())
    return path


def dirty_pages(memory):
    """Writes every page of a shared writable mapping back unchanged, so that each is dirtied,
    and the file stamped, now: a later store to a page still dirty moves no time."""
    for page in range(0, len(memory), mmap.PAGESIZE):
        memory[page:page + mmap.PAGESIZE] = memory[page:page + mmap.PAGESIZE]


def where(program, contents, at):
    """What the output's byte at is of: an operand's echo or the sum, and its digit."""
    a, b = contents.split()
    if program == "digitadd":
        return f"digit {at} of the sum"
    parts = [("the prompts", len(PROMPT_A + PROMPT_B)), ("a:", 2), ("a's echo", len(a)),
             ("a's line end and b:", 3), ("b's echo", len(b)), ("b's line end and a+b:", 5),
             ("the sum", max(len(a), len(b)))]
    for name, length in parts:
        if at < length:
            return f"{name}, byte {at}"
        at -= length
    return f"past the sum, byte {at}"


def first_difference(out, wanted):
    """Where out first differs from wanted, and the bytes of each from there."""
    at = 0
    for step in (1 << 16, 1):  # blocks first, byte by byte in the block that differs
        while out[at:at + step] == wanted[at:at + step] and at < max(len(out), len(wanted)):
            at += step
    return at, out[at:at + 20], wanted[at:at + 20]


def problems_of(program, run, old, new, seen):
    """What is wrong with a run's outcome (a tracing.Traced): nothing where it is the line
    and status 1 (for a change that can be seen), after a beginning of one version's bytes,
    old or new; or the exact bytes of a version, with status 0."""
    if seen and (run.status, run.error) == (1, changed_line(program)):
        if old.output.startswith(run.out) or new.output.startswith(run.out):
            return []
        at, got, should = first_difference(run.out, old.output)
        return [f"the line, after {len(run.out)} bytes that begin no version's output: from "
                f"{where(program, old.contents, at)} it wrote {got!r}, the old has {should!r}"]
    versions = [("old", old)] + ([("new", new)] if new.output != old.output else [])
    if run.status == 0 and not run.error and run.out in (old.output, new.output):
        return []
    problems = [f"status {run.status}, standard error {run.error!r}, {len(run.out)} bytes "
                "written"]
    if run.status != 0 or run.error:
        return problems
    for name, version in versions:
        at, got, should = first_difference(run.out, version.output)
        problems.append(f"not the {name} version's bytes ({len(version.output)}): from "
                        f"{where(program, version.contents, at)} it writes {got!r}, the "
                        f"{name} has {should!r}")
    return problems
