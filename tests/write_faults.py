#!/usr/bin/env python3
"""Makes the k-th write(2) of a run fail once, for every k the run has, with EAGAIN, EIO and
ENOSPC (strace's fault injection), standard output a pipe and a file. Each run must write
exactly the right bytes with status 0, or end with the one line saying that standard output
could not be written and status 1, having written no line that is not one of the right
output's own: a line end after an echo cut short would make a part of an operand look whole.
Exits 77, skipped, where strace cannot trace here."""

import argparse
import os
import subprocess
import sys
import tempfile

from session import session
from tracing import traced_environment, why_strace_cannot_trace

ERRORS = ["EAGAIN", "EIO", "ENOSPC"]


def inputs(program):
    """Name, standard input and the right output: short operands, long ones (streamed), and
    for bigadd long ones with a byte that is no digit (added from the right)."""
    if program == "bigadd":
        return [
            ("short", b"12 34\n", session(b"12", b"34", b"46")),
            ("long", b"1" * 5000 + b" " + b"2" * 7279 + b"\n",
             session(b"1" * 5000, b"2" * 7279, b"2" * 2279 + b"3" * 5000)),
            ("long with a letter", b"x" + b"1" * 6000 + b" " + b"2" * 9000 + b"\n",
             session(b"x" + b"1" * 6000, b"2" * 9000, b"2" * 2998 + b"94" + b"3" * 6000)),
        ]
    return [
        ("short", b"12 34\n", b"46"),
        ("long", b"1" * 5000 + b" " + b"2" * 170000 + b"\n", b"2" * 165000 + b"3" * 5000),
    ]


def run(command, stdin, kind, directory, inject=None):
    """Runs command under strace; gives its status, standard output, standard error and the
    number of its write calls."""
    log = os.path.join(directory, "log")
    out_path = os.path.join(directory, "out")
    strace = ["strace", "-f", "-qq", "-o", log, "-e", "trace=write"]
    if inject is not None:
        strace += ["-e", f"inject=write:error={inject[1]}:when={inject[0]}"]
    with open(os.path.join(directory, "in"), "wb") as f:
        f.write(stdin)
    with open(os.path.join(directory, "in"), "rb") as source:
        if kind == "pipe":
            done = subprocess.run(strace + command, stdin=source, capture_output=True,
                                  env=traced_environment(), timeout=60, check=False)
            out = done.stdout
        else:
            with open(out_path, "wb") as sink:
                done = subprocess.run(strace + command, stdin=source, stdout=sink,
                                      stderr=subprocess.PIPE, env=traced_environment(),
                                      timeout=60, check=False)
            with open(out_path, "rb") as f:
                out = f.read()
    with open(log, encoding="utf-8", errors="replace") as f:
        writes = sum(1 for line in f if " write(" in line or line.startswith("write("))
    return done.returncode, out, done.stderr, writes


def whole_lines(data):
    return data.split(b"\n")[:-1]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]
    message = f"{args.program}: cannot write standard output: ".encode()

    with tempfile.TemporaryDirectory() as directory:
        if reason := why_strace_cannot_trace():
            print(f"skipped: {reason}")
            return 77
        failures = runs = 0
        for name, stdin, wanted in inputs(args.program):
            for kind in ["pipe", "file"]:
                status, out, error, writes = run(command, stdin, kind, directory)
                if status != 0 or out != wanted or error:
                    print(f"FAIL {name}, to a {kind}, no write failing: status {status}")
                    failures += 1
                    continue
                for k in range(1, writes + 1):
                    for errno_name in ERRORS:
                        runs += 1
                        status, out, error, _ = run(command, stdin, kind, directory,
                                                    (k, errno_name))
                        if status == 0 and out == wanted and not error:
                            continue
                        lines = whole_lines(out)
                        if (status == 1 and error.startswith(message)
                                and error.count(b"\n") == 1 and error.endswith(b"\n")
                                and lines == whole_lines(wanted)[:len(lines)]):
                            continue
                        failures += 1
                        print(f"FAIL {name}, to a {kind}, write {k} of {writes} failing with "
                              f"{errno_name}: status {status}, standard error {error!r}, "
                              f"{len(out)} of {len(wanted)} bytes")
    print(f"{runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
