#!/usr/bin/env python3
"""Times whole runs of bigadd and digitadd on two random n-digit operands, alternating with
cat of the same input (the floor: reading the input and writing it out), output to
/dev/null. Prints for each n the median wall time, its ratio to cat's, and the peak resident
memory per input byte, as GNU time -v reports it."""

import argparse
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"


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


def run(command, path):
    """Wall time of one run, and its peak resident set size in bytes."""
    with open(path, "rb") as stdin, tempfile.TemporaryFile() as report:
        start = time.perf_counter()
        subprocess.run([TIME, "-v"] + command, stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=report, check=True)
        wall = time.perf_counter() - start
        report.seek(0)
        text = report.read().decode()
    peak_kib = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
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

    programs = {"cat": ["cat"], "bigadd": [args.bigadd], "digitadd": [args.digitadd]}
    print(f"{'n':>6} {'program':>9} {'median s':>10} {'x cat':>7} {'peak MiB':>9} "
          f"{'(peak - 4 MiB) / input':>23} {'ns/digit':>9}")
    with tempfile.TemporaryDirectory() as directory:
        path = os.path.join(directory, "input")
        for exponent in range(3, args.max_exponent + 1):
            size = make_input(path, 10**exponent, exponent)
            walls = {name: [] for name in programs}
            peaks = {name: 0 for name in programs}
            for _ in range(args.runs):
                for name, command in programs.items():  # alternating, so drift hits all alike
                    wall, peak = run(command, path)
                    walls[name].append(wall)
                    peaks[name] = max(peaks[name], peak)
            floor = statistics.median(walls["cat"])
            for name in programs:
                median = statistics.median(walls[name])
                beyond = max(peaks[name] - (4 << 20), 0) / size
                print(f"10^{exponent:<3} {name:>9} {median:10.4f} {median / floor:7.2f} "
                      f"{peaks[name] / 2**20:9.1f} {beyond:23.2f} "
                      f"{median / 10**exponent * 1e9:9.2f}", flush=True)


if __name__ == "__main__":
    main()
