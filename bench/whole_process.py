#!/usr/bin/env python3
"""Times whole runs of bigadd and digitadd on two random n-digit operands, n from 10^3 up:
standard input the file itself or a pipe from cat, standard output /dev/null or a pipe to
cat. Each run alternates with `cat FILE >/dev/null` (the floor: reading the input once) and
the median of the runs is reported, with its ratio to cat's, and the program's peak resident
memory in bytes per input byte beyond 4 MiB (mapped file pages count)."""

import argparse
import os
import random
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


def run(command, path, stdin_kind, stdout_kind):
    """Wall time of one run of command, everything around it included, and its peak
    resident set size in bytes. GNU time reports the peak: a child of this process would
    carry over the peak of the Python process it was forked from."""
    helpers = []
    with open(path, "rb") as file, open(os.devnull, "wb") as null, \
            tempfile.NamedTemporaryFile() as report:
        start = time.perf_counter()
        stdin = file
        if stdin_kind == "pipe":
            feeder = subprocess.Popen(["cat", path], stdout=subprocess.PIPE)
            helpers.append(feeder)
            stdin = feeder.stdout
        stdout = null
        if stdout_kind == "pipe":
            drain = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=null)
            helpers.append(drain)
            stdout = drain.stdin
        program = subprocess.Popen([TIME, "-f", "%M", "-o", report.name] + command,
                                   stdin=stdin, stdout=stdout)
        for stream in (stdin, stdout):
            if stream not in (file, null):
                stream.close()
        status = program.wait()
        for helper in helpers:
            helper.wait()
        wall = time.perf_counter() - start
        peak_kib = int(report.read().split()[-1])
    if status != 0:
        sys.exit(f"{command[0]} failed on {path}")
    return wall, peak_kib * 1024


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
                    walls, floors, peak = [], [], 0
                    for _ in range(args.runs):  # alternating, so drift hits both alike
                        wall, used = run(command, path, stdin_kind, stdout_kind)
                        walls.append(wall)
                        peak = max(peak, used)
                        floors.append(run(["cat"], path, "file", "null")[0])
                    median = statistics.median(walls)
                    ratio = median / statistics.median(floors)
                    beyond = max(peak - (4 << 20), 0) / size
                    print(f"10^{exponent:<3} {name:>9} {stdin_kind:>6} {stdout_kind:>7} "
                          f"{median:10.4f} {ratio:7.2f} {peak / 2**20:9.1f} {beyond:23.2f}",
                          flush=True)


if __name__ == "__main__":
    main()
