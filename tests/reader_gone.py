#!/usr/bin/env python3
"""Runs bigadd or digitadd on two long operands with standard output a pipe whose reader
takes a few bytes and closes it, as `PROGRAM <big | head -c 5` does. On Windows the run ends
with one line, the cause "Broken pipe", and status 1 (the C runtime alone would say "Invalid
argument"); on a POSIX system it dies of SIGPIPE with nothing on standard error, as any
filter does."""

import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile

# Far more output than a pipe holds, so that the program is still writing when the reader
# goes.
DIGITS = 1_000_000
READ_FIRST = 5
LINE_ENDS = {"lf": b"\n", "crlf": b"\r\n"}


def operands():
    generator = random.Random(DIGITS)
    return ["".join(generator.choices("123456789", k=DIGITS)) for _ in range(2)]


def run(command, input_path):
    """The run's exit status and standard error, its standard output read for READ_FIRST
    bytes and then closed."""
    with open(input_path, "rb") as source, tempfile.TemporaryFile() as error:
        with subprocess.Popen(command, stdin=source, stdout=subprocess.PIPE,
                              stderr=error) as process:
            got = b""
            while len(got) < READ_FIRST:
                chunk = process.stdout.read(READ_FIRST - len(got))
                if not chunk:
                    break
                got += chunk
            process.stdout.close()
            try:
                status = process.wait(timeout=120)
            except subprocess.TimeoutExpired:
                process.kill()
                raise
        error.seek(0)
        return status, error.read(), got


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--line-end", choices=LINE_ENDS, default="lf",
                        help="the line end that the program writes on standard error")
    parser.add_argument("--windows", action="store_true", help="the program is a Windows build")
    parser.add_argument("executable")
    args = parser.parse_args()

    if args.windows:
        expected = (1, f"{args.program}: cannot write standard output: Broken pipe".encode()
                    + LINE_ENDS[args.line_end])
    else:
        expected = (-signal.SIGPIPE, b"")
    a, b = operands()
    with tempfile.TemporaryDirectory() as directory:
        input_path = os.path.join(directory, "operands.txt")
        with open(input_path, "xb") as out:
            out.write(f"{a}\n{b}\n".encode())
        # From the file and from a pipe: the output is the same, the input held otherwise.
        failures = []
        for way in ("file", "pipe"):
            command = args.emulator + [args.executable]
            if way == "pipe":
                command = ["sh", "-c", 'cat "$0" | "$@"', input_path] + command
            status, error, got = run(command, input_path)
            if len(got) < READ_FIRST:
                failures.append(f"{way}: only {got!r} written before the end")
            if way == "pipe" and not args.windows and status == 128 + signal.SIGPIPE:
                status = -signal.SIGPIPE  # the shell's word for the same death
            if (status, error) != expected:
                failures.append(f"{way}: status {status} and standard error {error!r}, "
                                f"expected {expected[0]} and {expected[1]!r}")
    if failures:
        print("FAIL: " + "; ".join(failures))
        return 1
    print("2 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
