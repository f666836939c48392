#!/usr/bin/env python3
"""Standard input a file that another process changes during the run through a shared mapping
whose pages it has already dirtied: such stores move neither the file's size nor its times
(the system stamps a page's first write after writeback, not every store), so no look at the
file's status can see them. The writer here is this test: it maps the file MAP_SHARED, writes
every page's bytes back unchanged (which stamps the file once, before the run starts), runs
the program with standard output another file and a pipe, stops it at a write in the middle
of the sum (strace's injection of SIGSTOP), changes digits through the mapping, and lets it go
on. The operands span many blocks of the sum, so that some of their digits have been summed
by then and others not yet. A run left alone first gives the write to stop at.

Each run must end with the line saying that standard input changed, status 1, or write the
exact bytes of a run on one version of the file, the old or the new, status 0. A digit
changed and changed back before the run goes on is no change: the old bytes, status 0. The
stat of the file before and after the stores is compared, and where the stores moved it (a
writeback of the pages meanwhile) that is said, and the case still stands. Exits 77, skipped,
where strace cannot trace here."""

import argparse
import mmap
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from cases import decimal_sum, digit_run
from session import PROMPT_A, PROMPT_B, session
from tracing import traced_environment, while_stopped, why_strace_cannot_trace

# Long enough that the sum is written in many 64 KiB blocks; b the shorter, so that its
# digits sit below a's top ones.
A = digit_run(4_000_000, 31)
B = digit_run(4_000_000 - 12_345, 32)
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


# The run is stopped once the sum stands as far as about its middle: digits above a quarter
# of the way down have been summed by then, those below three quarters not yet. bigadd has
# echoed both operands whole before it sums. Each case: its name, the stores made in turn
# through the mapping while the run is stopped, and whether they leave the file changed.
CHANGES = [
    ("digits of a already summed (bigadd: and echoed)",
     [(at_a(p), other_digit(at_a(p))) for p in (1000, N // 4 - 100_000)], True),
    ("digits of a, one already summed, one not yet (bigadd: echoed)",
     [(at_a(p), other_digit(at_a(p))) for p in (2000, 3 * N // 4 + 100_000)], True),
    ("digits of b not yet summed (bigadd: echoed)",
     [(at_b(p), other_digit(at_b(p))) for p in (3 * N // 4, N - 1000)], True),
    ("the last digit of each operand",
     [(at_a(N - 1), other_digit(at_a(N - 1))), (at_b(N - 1), other_digit(at_b(N - 1)))], True),
    ("two digits of a swapped, one already summed, one not yet",
     swap(at_a(3000), at_a(3 * N // 4 + 200_000)), True),
    ("a digit of a not yet summed changed and changed back",
     [(at_a(3 * N // 4), other_digit(at_a(3 * N // 4))),
      (at_a(3 * N // 4), CONTENTS[at_a(3 * N // 4):at_a(3 * N // 4) + 1])], False),
]

STDOUTS = ["file", "pipe"]

def changed(stores):
    contents = bytearray(CONTENTS)
    for offset, byte in stores:
        contents[offset:offset + 1] = byte
    return bytes(contents)


def output_of(program, contents):
    """The bytes of a run on contents."""
    a, b = contents.split()
    total = decimal_sum(a, b)
    return session(a, b, total) if program == "bigadd" else total


def sum_begins(program):
    """Where the sum begins in the output."""
    if program == "digitadd":
        return 0
    return len(PROMPT_A + PROMPT_B + b"a:" + A + b"\nb:" + B + b"\na+b:")


def where(program, at):
    """What the output's byte at is of: an operand's echo or the sum, and its digit."""
    if program == "digitadd":
        return f"digit {at} of the sum"
    parts = [("the prompts", len(PROMPT_A + PROMPT_B)), ("a:", 2), ("a's echo", len(A)),
             ("a's line end and b:", 3), ("b's echo", len(B)), ("b's line end and a+b:", 5),
             ("the sum", N)]
    for name, length in parts:
        if at < length:
            return f"{name}, byte {at}"
        at -= length
    return f"past the sum, byte {at}"


def stop_and_store(tracer, log, stores, memory):
    """Makes the stores through the mapping once the program has stopped, and lets it go on:
    true, or false where it never stopped."""

    def store():
        for offset, byte in stores:
            memory[offset:offset + 1] = byte

    return while_stopped(tracer, log, store)


def stamp(path):
    status = os.stat(path)
    return status.st_size, status.st_mtime_ns, status.st_ctime_ns


def run(command, stdout_kind, stop_at, stores, directory):
    """One run in a directory of its own: its status, standard error, standard output, the
    sizes its write calls gave in turn, and the file's stamp before the run and after it."""
    directory = tempfile.mkdtemp(dir=directory)
    path = os.path.join(directory, "f")
    with open(path, "xb") as f:
        f.write(CONTENTS)
        f.flush()
        os.fsync(f.fileno())  # written back now, so that no writeback cleans the pages later
    log = os.path.join(directory, "log")
    with open(log, "xb"):
        pass  # there to be read before strace first writes to it
    strace = ["strace", "-f", "-qq", "-o", log, "-e", "trace=write"]
    if stop_at is not None:
        strace += ["-e", f"inject=write:signal=SIGSTOP:when={stop_at}"]
    writer = os.open(path, os.O_RDWR)
    memory = mmap.mmap(writer, len(CONTENTS), mmap.MAP_SHARED, mmap.PROT_READ | mmap.PROT_WRITE)
    error = b""
    try:
        # Every page dirtied, and so stamped, now: a later store to a page still dirty moves
        # no time. (No msync after: it would clean the pages, and the next store stamp again.)
        for page in range(0, len(CONTENTS), mmap.PAGESIZE):
            memory[page:page + mmap.PAGESIZE] = memory[page:page + mmap.PAGESIZE]
        before = stamp(path)
        stdin = os.open(path, os.O_RDONLY)
        out_path = os.path.join(directory, "out")
        stdout = open(out_path, "xb") if stdout_kind == "file" else subprocess.PIPE
        pieces = []
        with open(os.path.join(directory, "error"), "x+b") as error_file:
            try:
                with subprocess.Popen(strace + command, stdin=stdin, stdout=stdout,
                                      stderr=error_file, env=traced_environment(),
                                      start_new_session=True) as tracer:
                    reader = None
                    if stdout_kind == "pipe":
                        reader = threading.Thread(
                            target=lambda: pieces.append(tracer.stdout.read()))
                        reader.start()
                    try:
                        if stop_at is not None and not stop_and_store(tracer, log, stores,
                                                                      memory):
                            error = b"(never stopped) "
                        tracer.wait(timeout=60)
                    finally:
                        if tracer.poll() is None:
                            os.killpg(tracer.pid, signal.SIGKILL)  # strace and the program
                            error += b"(timed out) "
                        if reader is not None:
                            reader.join()
            finally:
                os.close(stdin)
                if stdout_kind == "file":
                    stdout.close()
            error_file.seek(0)
            error += error_file.read()
        after = stamp(path)
        if stdout_kind == "file":
            with open(out_path, "rb") as f:
                out = f.read()
        else:
            out = b"".join(pieces)
        with open(log, "rb") as f:
            # A write that the run's end cut short shows "= ?": it wrote nothing known.
            results = [line.rsplit(b"= ", 1)[1].split()[0] for line in f
                       if b" write(" in line and b"= " in line]
            sizes = [int(r) for r in results if r.isdigit()]
    finally:
        memory.close()
        os.close(writer)
        shutil.rmtree(directory)  # a run's files are large: not left for the next runs
    return tracer.returncode, error, out, sizes, before, after


def first_difference(out, wanted):
    """Where out first differs from wanted, and the bytes of each from there."""
    at = 0
    for step in (1 << 16, 1):  # blocks first, byte by byte in the block that differs
        while out[at:at + step] == wanted[at:at + step] and at < max(len(out), len(wanted)):
            at += step
    return at, out[at:at + 20], wanted[at:at + 20]


def problems_of(program, status, error, out, old, new, seen):
    """What is wrong with a run's outcome: nothing where it is the line and status 1 (for a
    change that can be seen), or the exact bytes of a version of the file with status 0."""
    changed_line = f"{program}: standard input changed while it was read\n".encode()
    if seen and (status, error) == (1, changed_line):
        return []
    versions = [("old", old)] + ([("new", new)] if new != old else [])
    if status == 0 and not error and out in (old, new):
        return []
    problems = [f"status {status}, standard error {error!r}, {len(out)} bytes written"]
    if status != 0 or error:
        return problems
    for version, wanted in versions:
        at, got, should = first_difference(out, wanted)
        problems.append(f"not the {version} version's bytes ({len(wanted)}): from "
                        f"{where(program, at)} it writes {got!r}, the {version} has {should!r}")
    return problems


def stop_write(program, sizes):
    """The write call (counted from 1) that takes the output past the middle of the sum."""
    middle = sum_begins(program) + N // 2
    written = 0
    for k, size in enumerate(sizes, 1):
        written += size
        if written > middle:
            return k
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]
    if reason := why_strace_cannot_trace():
        print(f"skipped: {reason}")
        return 77
    old = output_of(args.program, CONTENTS)
    assert len(decimal_sum(A, B)) == N, "a carry out of the top moves the sum's digits"
    news = [output_of(args.program, changed(stores)) if changes else old
            for _, stores, changes in CHANGES]
    failures = runs = 0
    with tempfile.TemporaryDirectory() as directory:
        for stdout_kind in STDOUTS:
            # A run left alone first: its output, and where its writes stand past the middle
            # of the sum.
            runs += 1
            status, error, out, sizes, _, _ = run(command, stdout_kind, None, [], directory)
            stop_at = stop_write(args.program, sizes)
            name = f"standard output a {stdout_kind}, no change"
            if problems := problems_of(args.program, status, error, out, old, old, False):
                failures += 1
                print(f"FAIL {name}")
                for problem in problems:
                    print("  " + problem)
                continue
            if stop_at is None or stop_at == len(sizes):
                failures += 1
                print(f"FAIL {name}: no write after the middle of the sum ({sizes})")
                continue
            print(f"ok   {name} (stopped at write {stop_at} of {len(sizes)} below)")
            for (change_name, stores, changes), new in zip(CHANGES, news):
                runs += 1
                status, error, out, _, before, after = run(command, stdout_kind, stop_at,
                                                           stores, directory)
                name = f"standard output a {stdout_kind}, {change_name}"
                # Stores that moved the stamp (the pages written back meanwhile) are a
                # change the program may see, even where they leave the bytes as they were.
                moved = before != after
                note = f" (the stores moved the file's stamp: {before} to {after})" if moved else ""
                if problems := problems_of(args.program, status, error, out, old, new,
                                           changes or moved):
                    failures += 1
                    print(f"FAIL {name}{note}")
                    for problem in problems:
                        print("  " + problem)
                else:
                    print(f"ok   {name}{note}")
    print(f"{runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
