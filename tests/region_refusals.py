#!/usr/bin/env python3
"""Runs a build that holds a long input read as it comes in a region of huge pages, on 3 MB
from a pipe, with each call that the region is made with refused (strace's fault injection),
as a system call filter or a kernel without transparent huge pages refuses it: the run must
hold the input in the buffer instead and give exactly the right output with status 0. Exits
77, skipped, where strace cannot trace here."""

import argparse
import os
import subprocess
import sys
import tempfile

from session import session
from tracing import tell, traced_environment, why_strace_cannot_trace

# Each call and the error it fails with.
REFUSALS = [
    ("sysinfo", "EPERM"),  # the machine's memory, which a sandbox may keep to itself
    ("madvise", "EINVAL"),  # the advice for huge pages, where the kernel has none
]

A = b"1" * 3_000_000  # past the 2 MiB after which the region is taken


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    if reason := why_strace_cannot_trace():
        print(f"skipped: {reason}")
        return 77
    total = A[:-1] + b"3"
    wanted = session(A, b"2", total) if args.program == "bigadd" else total
    failed = 0
    with tempfile.TemporaryDirectory() as directory:
        log = os.path.join(directory, "log")
        for call, error in REFUSALS:
            done = subprocess.run(
                ["strace", "-f", "-qq", "-o", log, "-e", f"trace={call}", "-e",
                 f"inject={call}:error={error}", args.executable],
                input=A + b" 2\n", capture_output=True, env=traced_environment(), timeout=60,
                check=False)
            with open(log, encoding="utf-8", errors="replace") as f:
                refused = "(INJECTED)" in f.read()
            problems = []
            if not refused:
                problems.append(f"{call} was never called, so nothing was refused")
            if done.returncode != 0:
                problems.append(f"exit status {done.returncode}, expected 0")
            if done.stdout != wanted:
                problems.append(f"standard output differs: {len(done.stdout)} bytes of "
                                f"{len(wanted)}, ending {done.stdout[-40:]!r}")
            if done.stderr:
                problems.append(f"unexpected standard error {done.stderr[:200]!r}")
            failed += not tell(f"{call} refused with {error}", problems)
    print(f"{len(REFUSALS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
