#!/usr/bin/env python3
"""Runs a program with a block device on standard input, a loop device over a scratch file
of 4 KiB: a device is no regular file, so it is read as it comes, as a pipe is, and its
offset is left where the reads stopped, at its end, since one read takes all of it; it is not
set back to just after b as a regular file's is. The exact bytes out and the status are
compared too. Exits 77, skipped, where no loop device can be made here (it takes root, or the
rights to /dev/loop-control, and losetup)."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from session import session
from tracing import tell

DEVICE_SIZE = 4096
INPUT = b"12 34\nrest of the device\n".ljust(DEVICE_SIZE, b"\n")


def attach(path):
    """The loop device made over path, or None and why not."""
    if shutil.which("losetup") is None:
        return None, "no losetup to make a loop device (Debian's mount package)"
    made = subprocess.run(["losetup", "--find", "--show", path], capture_output=True,
                          text=True, check=False)
    if made.returncode != 0:
        return None, f"no loop device can be made here: {made.stderr.strip()}"
    return made.stdout.strip(), None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    wanted = session(b"12", b"34", b"46") if args.program == "bigadd" else b"46"

    fd, path = tempfile.mkstemp(prefix="block_device.")  # O_EXCL, a name of its own
    try:
        os.write(fd, INPUT)
        os.close(fd)
        device, reason = attach(path)
        if device is None:
            print(f"skipped: {reason}")
            return 77
        try:
            stdin = os.open(device, os.O_RDONLY)
            try:
                done = subprocess.run([args.executable], stdin=stdin, capture_output=True,
                                      timeout=60, check=False)
                offset = os.lseek(stdin, 0, os.SEEK_CUR)
            finally:
                os.close(stdin)
        finally:
            subprocess.run(["losetup", "--detach", device], check=False)
    finally:
        os.unlink(path)

    problems = []
    if done.stdout != wanted:
        problems.append(f"standard output {done.stdout!r}, expected {wanted!r}")
    if done.returncode != 0:
        problems.append(f"exit status {done.returncode}, expected 0")
    if done.stderr:
        problems.append(f"unexpected standard error {done.stderr!r}")
    if offset != DEVICE_SIZE:
        problems.append(f"the device's offset is {offset}, expected {DEVICE_SIZE}, where "
                        f"the read stopped, as for a pipe")
    tell(f"a loop device of {DEVICE_SIZE} bytes", problems)
    print(f"{0 if problems else 1} passed, {1 if problems else 0} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
