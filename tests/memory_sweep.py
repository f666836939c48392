#!/usr/bin/env python3
"""Runs a program on two long operands under every address-space limit, in small steps,
from the smallest under which it adds 1 and 2 to the smallest under which it adds the long
ones, with standard input a file and a pipe; and, from a pipe, on operands long enough to be
read into a region of huge pages, under every address-space limit (which refuses the region,
so the buffer is used instead) and every limit on the data size (which lets the region be
reserved but refuses making it writable as it fills). At each limit the run must either
write exactly the right output with status 0, or the one line saying that memory ran out,
with status 1: never die of a signal or write anything else."""

import argparse
import os
import resource
import subprocess
import sys
import tempfile

from session import PROMPT_A, PROMPT_B, session

DIGITS = 300_000
LONG_DIGITS = 5_000_000  # past the few MiB after which a pipe's input goes into the region
RUNS = 150  # a kind of stdin, at most
PAGE = 4096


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
    ("address space", resource.RLIMIT_AS, "pipe", DIGITS),
    ("address space", resource.RLIMIT_AS, "pipe", LONG_DIGITS),
    ("data size", resource.RLIMIT_DATA, "pipe", LONG_DIGITS),
]


def run(command, stdin_bytes, kind, limited, limit, directory):
    def limit_memory():
        resource.setrlimit(limited, (limit, limit))

    if kind == "file":
        path = os.path.join(directory, "input")
        with open(path, "wb") as f:
            f.write(stdin_bytes)
        with open(path, "rb") as stdin:
            done = subprocess.run(command, stdin=stdin, capture_output=True,
                                  preexec_fn=limit_memory, timeout=60, check=False)
    else:
        done = subprocess.run(command, input=stdin_bytes, capture_output=True,
                              preexec_fn=limit_memory, timeout=60, check=False)
    return done


def smallest_limit(works, low, high):
    """The smallest page-aligned limit in (low, high] under which works() holds, by bisection."""
    while high - low > PAGE:
        middle = (low + high) // 2 // PAGE * PAGE
        if works(middle):
            high = middle
        else:
            low = middle
    return high


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("--pipes-only", action="store_true",
                        help="sweep only with standard input a pipe")
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]

    small_wanted = expected_output(args.program, b"1", b"2", b"3")
    allowed_stdout, memory_line = out_of_memory(args.program)

    failures = 0
    runs = 0
    with tempfile.TemporaryDirectory() as directory:
        for what, limited, kind, digits in SWEEPS:
            if args.pipes_only and kind != "pipe":
                continue
            a = b"1" + b"2" * (digits - 1)
            b = b"8" * digits
            total = b"10" + b"1" * (digits - 2) + b"0"
            long_input = a + b"\n" + b + b"\n"
            wanted = expected_output(args.program, a, b, total)

            def adds(stdin_bytes, output, kind=kind, limited=limited):
                def works(limit):
                    done = run(command, stdin_bytes, kind, limited, limit, directory)
                    return done.returncode == 0 and done.stdout == output
                return works

            low = smallest_limit(adds(b"1 2\n", small_wanted), 0, 1 << 30)
            high = smallest_limit(adds(long_input, wanted), low, 1 << 30)
            step = max(PAGE, (high - low) // RUNS // PAGE * PAGE)
            print(f"{what} limited, stdin a {kind}, {digits} digits: limits {low} to {high}, "
                  f"in steps of {step}")
            for limit in range(low, high + step, step):
                runs += 1
                done = run(command, long_input, kind, limited, limit, directory)
                if done.returncode == 0 and done.stdout == wanted and not done.stderr:
                    continue
                if (done.returncode == 1 and done.stderr == memory_line
                        and done.stdout in allowed_stdout):
                    continue
                failures += 1
                print(f"FAIL at {limit}: status {done.returncode}, standard error "
                      f"{done.stderr[:200]!r}, {len(done.stdout)} bytes of output")
    print(f"{runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
