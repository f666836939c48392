#!/usr/bin/env python3
"""Makes the k-th write(2) of a run fail once, for every k the run has, with EAGAIN, EIO and
ENOSPC (strace's fault injection), standard output a pipe and a file. Each run must write
exactly the right bytes with status 0, or end with the one line saying that standard output
could not be written, with the cause the failed write gave, and status 1, having written no
line that is not one of the right output's own: a line end after an echo cut short would
make a part of an operand look whole. Then the close(2) of standard output fails with EIO, as
a write that the file system defers to the close (NFS, a quota) does: the run must end with
that line and status 1, all of its output written. Exits 77, skipped, where strace cannot
trace here."""

import argparse
import errno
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


def run(command, stdin, kind, directory, inject=None, call="write"):
    """Runs command under strace, its call-th call of call failing with the error that inject
    names, (call, error), if any; gives its status, standard output, standard error and the
    lines of strace's log for its calls of call."""
    log = os.path.join(directory, "log")
    out_path = os.path.join(directory, "out")
    strace = ["strace", "-f", "-qq", "-o", log, "-e", f"trace={call}"]
    if inject is not None:
        strace += ["-e", f"inject={call}:error={inject[1]}:when={inject[0]}"]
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
        calls = [line for line in f if f" {call}(" in line or line.startswith(f"{call}(")]
    return done.returncode, out, done.stderr, calls


def whole_lines(data):
    return data.split(b"\n")[:-1]


def close_failing(command, stdin, kind, directory, wanted, line):
    """What is wrong with a run whose close of standard output fails with EIO, or None."""
    _, _, _, closes = run(command, stdin, kind, directory, call="close")
    k = next((i + 1 for i, c in enumerate(closes) if "close(1)" in c), None)
    if k is None:
        return "standard output is never closed, so a failure there goes unseen"
    status, out, error, closes = run(command, stdin, kind, directory, (k, "EIO"), "close")
    if not any("close(1)" in c and "INJECTED" in c for c in closes):
        return f"close {k} was not that of standard output in the second run"
    if (status, error, out) != (1, line, wanted):
        return f"status {status}, standard error {error!r}, {len(out)} of {len(wanted)} bytes"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]
    message = f"{args.program}: cannot write standard output: ".encode()

    def line_for(errno_name):
        return message + os.strerror(getattr(errno, errno_name)).encode() + b"\n"

    with tempfile.TemporaryDirectory() as directory:
        if reason := why_strace_cannot_trace():
            print(f"skipped: {reason}")
            return 77
        failures = runs = 0
        for name, stdin, wanted in inputs(args.program):
            for kind in ["pipe", "file"]:
                status, out, error, calls = run(command, stdin, kind, directory)
                writes = len(calls)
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
                        if (status == 1 and error == line_for(errno_name)
                                and lines == whole_lines(wanted)[:len(lines)]):
                            continue
                        failures += 1
                        print(f"FAIL {name}, to a {kind}, write {k} of {writes} failing with "
                              f"{errno_name}: status {status}, standard error {error!r}, "
                              f"{len(out)} of {len(wanted)} bytes")
                runs += 1
                if problem := close_failing(command, stdin, kind, directory, wanted,
                                            line_for("EIO")):
                    failures += 1
                    print(f"FAIL {name}, to a {kind}, the close of standard output failing "
                          f"with EIO: {problem}")
    print(f"{runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
