#!/usr/bin/env python3
"""Answers a program as a person would: each operand is typed only once the output so far is
what it should be (a prompt, where the program has one), standard input stays open, and the
run must end by itself after the second operand."""

import argparse
import os
import select
import subprocess
import sys
import time

from session import PROMPT_A, PROMPT_B

# For each program: the output to wait for before each line is typed, then the whole output.
DIALOGUES = {
    "bigadd": ([(PROMPT_A, b"123\n"), (PROMPT_A + PROMPT_B, b"456\n")],
               PROMPT_A + PROMPT_B + b"a:123\nb:456\na+b:579\n"),
    "digitadd": ([(b"", b"123\n"), (b"", b"456\n")], b"579"),
}
TIMEOUT = 30.0


def read_until(process, seen, wanted, until_end=False):
    """Reads output until it equals wanted (or, with until_end, until it ends)."""
    deadline = time.monotonic() + TIMEOUT
    while until_end or seen != wanted:
        if not until_end and (len(seen) >= len(wanted) or not wanted.startswith(seen)):
            break
        left = deadline - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([process.stdout], [], [], left)
        if not ready:
            continue
        chunk = os.read(process.stdout.fileno(), 65536)
        if not chunk:
            break
        seen += chunk
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=DIALOGUES)
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--line-end", choices=["lf", "crlf"], default="lf")
    parser.add_argument("executable")
    args = parser.parse_args()
    line_end = b"\r\n" if args.line_end == "crlf" else b"\n"

    steps, final = DIALOGUES[args.program]
    process = subprocess.Popen(args.emulator + [args.executable], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, bufsize=0)
    seen = b""
    for wanted, typed in steps:
        seen = read_until(process, seen, wanted)
        if seen != wanted:
            process.kill()
            print(f"FAIL: waited for {wanted!r}, saw {seen!r}")
            return 1
        if process.poll() is not None:
            print(f"FAIL: the program ended before it was given {typed!r}")
            return 1
        process.stdin.write(typed)
        process.stdin.flush()

    # Standard input stays open: the program must finish without waiting for its end.
    seen = read_until(process, seen, None, until_end=True)
    try:
        status = process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        print(f"FAIL: still running {TIMEOUT} s after the second operand; output {seen!r}")
        return 1
    process.stdin.close()
    expected = final.replace(b"\n", line_end)
    if seen != expected or status != 0:
        print(f"FAIL: output {seen!r} with status {status}, expected {expected!r} with 0")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
