#!/usr/bin/env python3
"""Tests the two-pass reader's --adds, the floor it measures being only as good as the bytes it
writes: a's and b's bytes added byte to byte, less '0', for the shorter's length, across
blocks of 64 KiB and steps of every width; and its line without --adds."""

import argparse
import random
import subprocess
import sys
import tempfile


def run(command, data):
    """The reader's status and standard output on data as its standard input, a file."""
    with tempfile.NamedTemporaryFile(prefix="two_pass_reader_test.") as scratch:
        scratch.write(data)
        scratch.flush()
        scratch.seek(0)
        done = subprocess.run(command, stdin=scratch, capture_output=True, check=False)
    return done.returncode, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("reader")
    args = parser.parse_args()
    reader = args.emulator + [args.reader]
    generator = random.Random(7)

    def digits(n):
        return bytes(generator.choices(b"0123456789", k=n))

    failures = 0
    # (a, b, what comes after b)
    cases = [(b"1", b"9", b"\n"), (b"123", b"4567", b"\n"), (b"98765", b"12", b" x"),
             (digits(63), digits(65), b"\n"), (digits(1 << 16), digits(1 << 16), b"\n"),
             (digits(200_003), digits(199_999), b"\n"), (b"12", b"", b"\n")]
    for a, b, tail in cases:
        count = min(len(a), len(b))
        expected = bytes((a[i] + b[i] - 48) & 0xFF for i in range(count))
        status, out = run(reader + ["--adds"], a + b"\n" + b + tail)
        if status != 0 or out != expected:
            failures += 1
            print(f"FAIL --adds on a of {len(a)} and b of {len(b)}: status {status}, "
                  f"{len(out)} bytes, {'as' if out == expected else 'not as'} expected")
    for data, found in [(b"0123456789", b"digits, 525"), (b"12\n34\n", b"not only digits, 222")]:
        status, out = run(reader, data)
        if status != 0 or not out.endswith(b": " + found + b"\n"):
            failures += 1
            print(f"FAIL the line on {data!r}: status {status}, {out!r}")
    status, _ = run(reader + ["--other"], b"1\n2\n")
    if status != 1:
        failures += 1
        print(f"FAIL an unknown option: status {status}")
    print(f"{failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
