#!/usr/bin/env python3
"""Standard input a file that another process changes during the run: one table of changes,
each made by three writers, with standard output another file and a pipe. The run is stopped
at a write in the middle of the sum (strace's injection of SIGSTOP), the file changed, and the
run let go on; bigadd's runs are stopped in the middle of a's echo too. The operands span many
blocks of the sum, so that some of their digits have been summed by then and others not yet;
most changes are made at places of both at once, where a run that saw the one and missed the
other would give bytes of no version.

The writers:
- one that has mapped the file MAP_SHARED and written every page's bytes back unchanged before
  the run (which stamps the file once, then), and stores through the mapping. Such stores move
  neither the file's size nor its times (the system stamps a page's first write after
  writeback, not every store), so no look at the file's status can see them; and the system
  will not hold a file against readers' changes while a writer has it mapped so: the program
  reads it through copies checked against the fingerprints of its blocks.
- one that has the file open for reading and writing before the run, and writes with
  pwrite: refused the hold too, so read through checked copies.
- one that opens the file for writing during the run, while the program is stopped, and
  writes with pwrite: the program holds a lease on the file by then, which the open breaks.
  The open waits until the program gives the lease up, which it does as soon as it goes on.
Which way the run took is told by the trace (the read lease asked for: granted or refused) and
by /proc/locks while it is stopped (a lease of the program's on the file, or none).

The changes: digits rewritten at random, 1 to 16 of them side by side; a permutation of
adjacent digits ("213" made "132", and one of 8); +1, -2 and +1 at three equally spaced digits;
two far-apart digits swapped; the last digit of each operand; and a digit changed and changed
back. Sums of the bytes and of their place-weighted values do not move under most of them,
so a check that adds the bytes up would pass them.

Each run must end with the line saying that standard input changed, status 1, or write the
exact bytes of a run on one version of the file, the old or the new, status 0; a run whose
lease was broken must end with the line, whatever was written. A digit changed and changed
back is no change to the bytes: the old ones, status 0, or the line where the change moved
the file's stamp, as pwrite does (and a store through the mapping does where its pages were
written back meanwhile, which is said). Exits 77, skipped, where strace cannot trace here,
and, after the rest, where this file system grants no leases."""

import argparse
import itertools
import mmap
import os
import random
import shutil
import sys
import tempfile

from cases import digit_run
from session import PROMPT_A, PROMPT_B
from tracing import (lease_granted, lease_refused, leases_on, run_traced, tell, why_no_lease_here,
                     why_strace_cannot_trace)
from versions import Version, changed_line, dirty_pages, problems_of, scratch_file

# Long enough that the sum is written in many 64 KiB blocks; b the shorter, so that its
# digits sit below a's top ones.
A = digit_run(2_000_000, 31)
B = digit_run(2_000_000 - 12_345, 32)
CONTENTS = A + b" " + B + b"\n"
N = len(A)  # digits of the sum (no carry out of the top: checked below)
B_AT = len(A) + 1  # where b begins in the file


def at_a(p):
    """Where a's digit at position p of the sum (0 the top) is in the file."""
    return p


def at_b(p):
    """Where b's digit at position p of the sum is in the file."""
    return B_AT + p - (N - len(B))


def other_digit(offset):
    """A digit other than the file's at offset."""
    return b"%d" % ((CONTENTS[offset] - ord("0") + 5) % 10)


def swap(first, second):
    """The stores that swap the digits at two offsets, which must differ."""
    second = next(o for o in range(second, len(CONTENTS)) if CONTENTS[o] != CONTENTS[first])
    return [(first, CONTENTS[second:second + 1]), (second, CONTENTS[first:first + 1])]


# The same changes on every run of the test.
CHOICES = random.Random(34)


def rewritten(offset, k):
    """The store that rewrites the k digits from offset at random, to other bytes."""
    while (digits := bytes(CHOICES.choices(b"0123456789", k=k))) == CONTENTS[offset:offset + k]:
        pass
    return [(offset, digits)]


def permuted(offset, k):
    """The store that permutes the k digits from the first place at or after offset where
    they are not all alike: k = 3 turns the first of three digits all unlike ("213") into the
    last ("132"), a change that keeps every sum of the bytes; others at random."""
    if k == 3:
        offset = next(o for o in range(offset, len(CONTENTS))
                      if len(set(CONTENTS[o:o + 3])) == 3)
        x, y, z = CONTENTS[offset:offset + 3]
        return [(offset, bytes([y, z, x]))]
    offset = next(o for o in range(offset, len(CONTENTS)) if len(set(CONTENTS[o:o + k])) > 1)
    digits = list(CONTENTS[offset:offset + k])
    while bytes(digits) == CONTENTS[offset:offset + k]:
        CHOICES.shuffle(digits)
    return [(offset, bytes(digits))]


def plus_minus_plus(offset, spacing):
    """The stores that add 1, -2 and 1 to three digits spacing apart, the first at or after
    offset where each can take it."""
    offset = next(o for o in range(offset, len(CONTENTS))
                  if CONTENTS[o] <= ord("8") and CONTENTS[o + spacing] >= ord("2")
                  and CONTENTS[o + 2 * spacing] <= ord("8"))
    return [(o, bytes([CONTENTS[o] + step]))
            for o, step in ((offset, 1), (offset + spacing, -2), (offset + 2 * spacing, 1))]


# The run is stopped once the sum stands as far as about its middle: digits above a quarter
# of the way down have been summed by then, those below three quarters not yet. bigadd has
# echoed both operands whole before it sums. Each case: its name and the stores made in turn
# while the run is stopped.
CHANGES = [
    ("digits of a already summed (bigadd: and echoed)",
     [(at_a(p), other_digit(at_a(p))) for p in (1000, N // 4 - 100_000)]),
    ("digits of a, one already summed, one not yet (bigadd: echoed)",
     [(at_a(p), other_digit(at_a(p))) for p in (2000, 3 * N // 4 + 100_000)]),
    ("digits of b not yet summed (bigadd: echoed)",
     [(at_b(p), other_digit(at_b(p))) for p in (3 * N // 4, N - 1000)]),
    ("the last digit of each operand",
     [(at_a(N - 1), other_digit(at_a(N - 1))), (at_b(N - 1), other_digit(at_b(N - 1)))]),
    ("two digits of a swapped, one already summed, one not yet",
     swap(at_a(3000), at_a(3 * N // 4 + 200_000))),
    ("two far-apart digits of a swapped, both already summed",
     swap(at_a(5000), at_a(N // 4 - 50_000))),
    ("two far-apart digits of b swapped, neither summed yet",
     swap(at_b(3 * N // 4 + 5000), at_b(N - 5000))),
    ("a digit of a not yet summed changed and changed back",
     [(at_a(3 * N // 4), other_digit(at_a(3 * N // 4))),
      (at_a(3 * N // 4), CONTENTS[at_a(3 * N // 4):at_a(3 * N // 4) + 1])]),
]
# Each of these at a place already summed (in a) and at one not yet (in b): a run that read
# the one and missed the other gives bytes of no version.
SUMMED, NOT_YET = at_a(N // 8), at_b(7 * N // 8)
CHANGES += [(f"{k} adjacent digit{'s' if k > 1 else ''} rewritten at random, at a place "
             "already summed and at one not yet", rewritten(SUMMED + 100 * k, k)
             + rewritten(NOT_YET + 100 * k, k)) for k in (1, 2, 3, 4, 8, 16)]
CHANGES += [("3 adjacent digits permuted, 213 made 132, at a place already summed and at one "
             "not yet", permuted(SUMMED + 3000, 3) + permuted(NOT_YET + 3000, 3)),
            ("8 adjacent digits permuted, at a place already summed and at one not yet",
             permuted(SUMMED + 4000, 8) + permuted(NOT_YET + 4000, 8)),
            ("+1, -2, +1 at three digits 1000 apart, at a place already summed and at one not "
             "yet", plus_minus_plus(SUMMED + 5000, 1000) + plus_minus_plus(NOT_YET + 5000, 1000))]

STDOUTS = ["file", "pipe"]

# Each writer: its kind, which the runs go by, and its name.
WRITERS = [("mapped", "a writer mapping the file before the run"),
           ("open before", "a writer holding the file open before the run"),
           ("open during", "a writer opening the file during the run")]


def lease_held(kind):
    """Whether the program holds a lease while the writer of kind writes: only a writer that
    opens the file during the run finds the file leased."""
    return kind == "open during"


def changed(stores):
    contents = bytearray(CONTENTS)
    for offset, data in stores:
        contents[offset:offset + len(data)] = data
    return bytes(contents)


def echo_begins():
    """Where bigadd's echo of a begins in its output."""
    return len(PROMPT_A + PROMPT_B + b"a:")


def sum_begins(program):
    """Where the sum begins in the output."""
    if program == "digitadd":
        return 0
    return echo_begins() + len(A + b"\nb:" + B + b"\na+b:")


def stamp(path):
    status = os.stat(path)
    return status.st_size, status.st_mtime_ns, status.st_ctime_ns


def run(command, stdout_kind, kind, stop_at, stores, directory):
    """One run in a directory of its own, with the writer of kind: the run (tracing.Traced),
    what /proc/locks showed of a lease of the program's on the file while it was stopped, and
    the file's stamp before the run and after it. With no stop, the writer is there but writes
    nothing."""
    path = scratch_file(directory, CONTENTS)
    directory = os.path.dirname(path)
    held = None
    memory = None
    leases = []
    if kind == "open during":
        def store(pid):
            leases.extend(leases_on(path, pid))
            fd = os.open(path, os.O_WRONLY)  # waits until the program gives its lease up
            try:
                for offset, data in stores:
                    os.pwrite(fd, data, offset)
            finally:
                os.close(fd)
    else:
        held = os.open(path, os.O_RDWR)
        if kind == "mapped":
            memory = mmap.mmap(held, len(CONTENTS), mmap.MAP_SHARED,
                               mmap.PROT_READ | mmap.PROT_WRITE)
            # Every page dirtied, and so stamped, now. (No msync after: it would clean the
            # pages, and the next store stamp again.)
            dirty_pages(memory)

        def store(pid):
            leases.extend(leases_on(path, pid))
            for offset, data in stores:
                if memory is not None:
                    memory[offset:offset + len(data)] = data
                else:
                    os.pwrite(held, data, offset)
    try:
        before = stamp(path)
        stdin = os.open(path, os.O_RDONLY)
        try:
            traced = run_traced(command, stdin, stdout_kind, directory, stop_at=stop_at,
                                action=store)
        finally:
            os.close(stdin)
        after = stamp(path)
    finally:
        if memory is not None:
            memory.close()
        if held is not None:
            os.close(held)
        shutil.rmtree(directory)  # a run's files are large: not left for the next runs
    return traced, leases, before, after


def sum_middle(program):
    """Where the middle of the sum is in the output."""
    return sum_begins(program) + N // 2


def stops(program):
    """Where the runs are stopped: a write past the middle of the sum; for bigadd too, one
    past the middle of a's echo, where b's blocks and the rest of a's are compared only as
    the echo reads them."""
    in_the_sum = ("in the middle of the sum", sum_middle(program))
    if program == "digitadd":
        return [in_the_sum]
    return [in_the_sum, ("in the middle of a's echo", echo_begins() + N // 2)]


def stop_write(middle, sizes):
    """The write call (counted from 1) that takes the output past middle."""
    written = 0
    for k, size in enumerate(sizes, 1):
        written += size
        if written > middle:
            return k
    return None


def way_problems(traced, leases, leased, stopped):
    """What is wrong with the way the run took: a lease granted where it should be, refused
    where it should be, and shown in /proc/locks while the run was stopped where granted."""
    problems = lease_granted(traced) if leased else lease_refused(traced)
    if problems:
        return problems
    if stopped and leased and len(leases) != 1:
        return [f"/proc/locks showed no one lease of the program's while it was stopped: {leases}"]
    if stopped and not leased and leases:
        return [f"/proc/locks showed a lease of the program's, refused: {leases}"]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]
    if reason := why_strace_cannot_trace():
        print(f"skipped: {reason}")
        return 77
    old = Version(args.program, CONTENTS)
    assert len(old.output) == sum_begins(args.program) + N + (args.program == "bigadd"), \
        "a carry out of the top moves the sum's digits"
    news = [Version(args.program, changed(stores)) for _, stores in CHANGES]
    outcomes = []
    with tempfile.TemporaryDirectory() as directory:
        no_lease = why_no_lease_here(directory)
        writers = [(kind, writer) for kind, writer in WRITERS
                   if not (lease_held(kind) and no_lease)]
        for (stop_name, middle), stdout_kind in itertools.product(stops(args.program), STDOUTS):
            for kind, writer in writers:
                leased = lease_held(kind)
                # A run left alone first, the writer there but writing nothing (or, for the
                # one that would open the file during the run, not there): its output, and
                # where its writes stand past the middle of the sum, which for each writer's
                # way of reading (a held file echoed in one write, checked copies a block at
                # a time) is another write.
                traced, _, _, _ = run(command, stdout_kind, kind, None, [], directory)
                name = (f"standard output a {stdout_kind}, "
                        f"{'no writer' if leased else writer}, no change")
                problems = (way_problems(traced, [], leased, False)
                            + problems_of(args.program, traced, old, old, False))
                stop_at = stop_write(middle, traced.write_sizes())
                if stop_at is None or stop_at == len(traced.write_sizes()):
                    problems.append(f"no write after the one {stop_name} "
                                    f"({traced.write_sizes()})")
                outcomes.append(tell(name, problems,
                                     f" (stopped {stop_name}, at write {stop_at} below)"))
                if problems:
                    continue
                for (change_name, stores), new in zip(CHANGES, news):
                    traced, leases, before, after = run(command, stdout_kind, kind, stop_at,
                                                        stores, directory)
                    name = (f"stopped {stop_name}, standard output a {stdout_kind}, {writer}, "
                            f"{change_name}")
                    # Stores that moved the stamp (pwrite, or the pages written back
                    # meanwhile) are a change the program may see, even where they leave the
                    # bytes as they were.
                    moved = before != after
                    note = ""
                    if moved and kind == "mapped":
                        note = f" (the stores moved the file's stamp: {before} to {after})"
                    problems = way_problems(traced, leases, leased, True)
                    if leased and (traced.status, traced.error) != (
                            1, changed_line(args.program)):
                        problems.append(f"a broken lease, yet status {traced.status}, "
                                        f"standard error {traced.error!r}")
                    problems += problems_of(args.program, traced, old, new,
                                            new.contents != CONTENTS or moved)
                    outcomes.append(tell(name, problems, note))
    runs = len(outcomes)
    failures = outcomes.count(False)
    print(f"{runs - failures} passed, {failures} failed")
    if failures:
        return 1
    if no_lease:
        print(f"skipped: the rows of {dict(WRITERS)['open during']}: {no_lease}")
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
