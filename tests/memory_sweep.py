#!/usr/bin/env python3
"""Runs a program on two long operands under every address-space limit, in small steps,
from the smallest under which it adds 1 and 2 to the smallest under which it adds the long
ones, with standard input a file, the same opened for reading and writing (which the system
will not hold, so that it is read through checked copies) and a pipe; and, from a pipe, on
operands long enough to be
read into a region of huge pages, under every address-space limit (which refuses the region,
so the buffer is used instead) and every limit on the data size (which lets the region be
reserved but refuses making it writable as it fills). At each limit the run must either
write exactly the right output with status 0, or the one line saying that memory ran out,
with status 1: never die of a signal or write anything else."""

import argparse
import concurrent.futures
import os
import resource
import shutil
import subprocess
import sys
import tempfile

from session import PROMPT_A, PROMPT_B, session

DIGITS = 300_000
LONG_DIGITS = 5_000_000  # past the few MiB after which a pipe's input goes into the region
RUNS = 150  # a kind of stdin, at most
PAGE = 4096
TOP = 1 << 30  # a limit under which every run must add the long operands


def expected_output(program, a, b, total):
    if program == "bigadd":
        return session(a, b, total)
    return total


def out_of_memory(program):
    """What a run that runs out of memory may write: the prompts it got to, then the line."""
    if program == "bigadd":
        return [b"", PROMPT_A, PROMPT_A + PROMPT_B], b"bigadd: not enough memory for the operands\n"
    return [b""], b"digitadd: not enough memory for the operands\n"


# What is limited, standard input, the operands' length.
SWEEPS = [
    ("address space", resource.RLIMIT_AS, "file", DIGITS),
    ("address space", resource.RLIMIT_AS, "file opened for writing", DIGITS),
    ("address space", resource.RLIMIT_AS, "pipe", DIGITS),
    ("address space", resource.RLIMIT_AS, "pipe", LONG_DIGITS),
    ("data size", resource.RLIMIT_DATA, "pipe", LONG_DIGITS),
]


WRITABLE = "file opened for writing"


def long_operands(program, digits):
    """Standard input with two operands of that many digits, and the program's output."""
    a = b"1" + b"2" * (digits - 1)
    b = b"8" * digits
    total = b"10" + b"1" * (digits - 2) + b"0"
    return a + b"\n" + b + b"\n", expected_output(program, a, b, total)


# How prlimit (util-linux) names each limit.
PRLIMIT_OPTIONS = {resource.RLIMIT_AS: "--as", resource.RLIMIT_DATA: "--data"}


def run(command, stdin_bytes, stdin_path, limited, limit, writable=False):
    """A run under the limit, standard input the file at stdin_path (opened for reading and
    writing where writable), or a pipe of the bytes.
    prlimit sets the limit and starts the program, so that no code runs in this process
    between fork and exec: the run then starts by vfork, which copies none of the page
    tables of this process and its long operands (a fifth of a sweep's time went on that)."""
    command = ["prlimit", f"{PRLIMIT_OPTIONS[limited]}={limit}", "--"] + command
    if stdin_path is None:
        return subprocess.run(command, input=stdin_bytes, capture_output=True, timeout=60,
                              check=False)
    with open(stdin_path, "r+b" if writable else "rb") as stdin:
        return subprocess.run(command, stdin=stdin, capture_output=True, timeout=60,
                              check=False)


def smallest_limit(works, low, high):
    """The smallest page-aligned limit in (low, high] under which works() holds, by bisection."""
    while high - low > PAGE:
        middle = (low + high) // 2 // PAGE * PAGE
        if works(middle):
            high = middle
        else:
            low = middle
    return high


# Each of these runs in a process of a pool, and builds the operands itself rather than take
# them through a pipe.

def limits_of(program, command, sweep, stdin_path):
    """The sweep's lowest and highest limits, or None where even TOP is too low for a run."""
    _, limited, kind, digits = SWEEPS[sweep]
    long_input, wanted = long_operands(program, digits)
    small_wanted = expected_output(program, b"1", b"2", b"3")

    def adds(stdin_bytes, path, output):
        def works(limit):
            done = run(command, stdin_bytes, path, limited, limit, kind == WRITABLE)
            return done.returncode == 0 and done.stdout == output
        return works

    small_path = None if stdin_path is None else stdin_path + ".small"
    adds_small = adds(b"1 2\n", small_path, small_wanted)
    adds_long = adds(long_input, stdin_path, wanted)
    if not adds_small(TOP) or not adds_long(TOP):
        return None
    low = smallest_limit(adds_small, 0, TOP)
    return low, smallest_limit(adds_long, low, TOP)


def failures_at(program, command, sweep, stdin_path, limits):
    """Each limit at which a run neither added nor ran out of memory, and what it did."""
    _, limited, kind, digits = SWEEPS[sweep]
    long_input, wanted = long_operands(program, digits)
    allowed_stdout, memory_line = out_of_memory(program)
    failures = []
    for limit in limits:
        done = run(command, long_input, stdin_path, limited, limit, kind == WRITABLE)
        if done.returncode == 0 and done.stdout == wanted and not done.stderr:
            continue
        if (done.returncode == 1 and done.stderr == memory_line
                and done.stdout in allowed_stdout):
            continue
        failures.append((limit, f"status {done.returncode}, standard error "
                                f"{done.stderr[:200]!r}, {len(done.stdout)} bytes of output"))
    return failures


def workers():
    """The processors this process may run on (as taskset or a container sets them), but no
    more than eight: each worker holds some 60 MiB of operands and output."""
    if hasattr(os, "sched_getaffinity"):
        return min(8, len(os.sched_getaffinity(0)))
    return min(8, os.cpu_count() or 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("--pipes-only", action="store_true",
                        help="sweep only with standard input a pipe")
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]
    if shutil.which("prlimit") is None:
        print("skipped: no prlimit to run the program under a limit (install util-linux)")
        return 77
    sweeps = [i for i, (_, _, kind, _) in enumerate(SWEEPS)
              if kind == "pipe" or not args.pipes_only]

    runs = failed = 0
    share = workers()
    with tempfile.TemporaryDirectory() as directory, \
            concurrent.futures.ProcessPoolExecutor(share) as pool:
        paths = {}
        for i in sweeps:
            _, _, kind, digits = SWEEPS[i]
            paths[i] = None
            if kind != "pipe":
                paths[i] = os.path.join(directory, f"input{i}")
                with open(paths[i], "xb") as f:
                    f.write(long_operands(args.program, digits)[0])
                with open(paths[i] + ".small", "xb") as f:
                    f.write(b"1 2\n")
        found = {i: pool.submit(limits_of, args.program, command, i, paths[i]) for i in sweeps}
        parts = {}
        for i in sweeps:
            what, _, kind, digits = SWEEPS[i]
            if found[i].result() is None:
                runs += 1
                failed += 1
                print(f"FAIL: {what} limited, stdin a {kind}, {digits} digits: 1 and 2 or the "
                      f"long operands not added even under a limit of {TOP}")
                continue
            low, high = found[i].result()
            step = max(PAGE, (high - low) // RUNS // PAGE * PAGE)
            print(f"{what} limited, stdin a {kind}, {digits} digits: limits {low} to {high}, "
                  f"in steps of {step}")
            limits = range(low, high + step, step)
            runs += len(limits)
            # Every worker a share from all along the range, as runs cost more as limits rise.
            parts[i] = [pool.submit(failures_at, args.program, command, i, paths[i],
                                    limits[w::share]) for w in range(share)]
        for i, futures in parts.items():
            what, _, kind, digits = SWEEPS[i]
            failures = sorted(failure for f in futures for failure in f.result())
            failed += len(failures)
            for limit, line in failures:
                print(f"FAIL, {what} limited, stdin a {kind}, {digits} digits, at {limit}: {line}")
    print(f"{runs - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
