#!/usr/bin/env python3
"""Times whole runs of bigadd and digitadd on two random n-digit operands, n from 10^3 up:
standard input the file itself or a pipe from cat, standard output /dev/null or a pipe to
cat. Each run alternates with `cat FILE >/dev/null` (the floor: reading the input once) and
the median of the runs is reported, with its ratio to cat's, and the program's peak resident
memory in bytes per input byte beyond 4 MiB (mapped file pages count)."""

import argparse
import os
import random
import shlex
import statistics
import subprocess
import sys
import tempfile
import time


def make_input(path, n, seed):
    """Two random n-digit operands on lines of their own, written a block at a time."""
    generator = random.Random(seed)
    with open(path, "wb") as out:
        for _ in range(2):
            left = n
            while left:
                count = min(left, 1 << 20)
                out.write(bytes(generator.choices(b"0123456789", k=count)))
                left -= count
            out.write(b"\n")
    return os.path.getsize(path)


TIME = "/usr/bin/time"


def shell_line(command, path, stdin_kind, stdout_kind):
    program = " ".join(shlex.quote(word) for word in command)
    source = shlex.quote(path)
    line = f"cat {source} | {program}" if stdin_kind == "pipe" else f"{program} <{source}"
    return line + (" | cat >/dev/null" if stdout_kind == "pipe" else " >/dev/null")


def run(command, path, stdin_kind, stdout_kind):
    """Wall time of one run of command, the pipes around it included. The whole pipeline is
    one shell command, so that each run starts one process from here: a child of a large
    Python process is slower to start."""
    start = time.perf_counter()
    done = subprocess.run(["sh", "-c", shell_line(command, path, stdin_kind, stdout_kind)],
                          check=False)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed on {path}")
    return wall


def peak(command, path, stdin_kind, stdout_kind):
    """The program's peak resident set size in bytes, as GNU time reports it, in a run of its
    own (not timed, as time's own start would count)."""
    with tempfile.NamedTemporaryFile() as report:
        run([TIME, "-f", "%M", "-o", report.name] + command, path, stdin_kind, stdout_kind)
        return int(report.read().split()[-1]) * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bigadd", required=True)
    parser.add_argument("--digitadd", required=True)
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--max-exponent", type=int, default=8, help="largest n is 10^this")
    args = parser.parse_args()
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: install GNU time (Debian's package time)")

    programs = {"bigadd": [args.bigadd], "digitadd": [args.digitadd]}
    kinds = [("file", "null"), ("pipe", "null"), ("file", "pipe"), ("pipe", "pipe")]
    print(f"{'n':>6} {'program':>9} {'stdin':>6} {'stdout':>7} {'median s':>10} {'x cat':>7} "
          f"{'peak MiB':>9} {'(peak - 4 MiB) / input':>23}")
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "input")
        for exponent in range(3, args.max_exponent + 1):
            size = make_input(path, 10**exponent, exponent)
            for name, command in programs.items():
                for stdin_kind, stdout_kind in kinds:
                    walls, floors = [], []
                    for _ in range(args.runs):  # alternating, so drift hits both alike
                        walls.append(run(command, path, stdin_kind, stdout_kind))
                        floors.append(run(["cat", path], os.devnull, "file", "null"))
                    median = statistics.median(walls)
                    ratio = median / statistics.median(floors)
                    used = peak(command, path, stdin_kind, stdout_kind)
                    beyond = max(used - (4 << 20), 0) / size
                    print(f"10^{exponent:<3} {name:>9} {stdin_kind:>6} {stdout_kind:>7} "
                          f"{median:10.4f} {ratio:7.2f} {used / 2**20:9.1f} {beyond:23.2f}",
                          flush=True)


if __name__ == "__main__":
    main()
