#!/usr/bin/env python3
"""Standard output against a change to the file on standard input in the middle of the sum.
Standard output is another file (<f >out), the same file appended to (<f >>f), the same file
opened on its own from its start (<f 1<>f), or standard input itself (<>f >&0); the change is
none, b's first and last digits each raised by one (same size, digits for digits), the same
with the file's times put back as they were, or a cut to half the file. The run is stopped at
a write in the middle of its output (strace's injection of SIGSTOP), changed, and let go on.

Where output is another file, the input is mapped, and a change must end the run with the
line saying that standard input changed, status 1. Where it is the same file, the input is
read, not mapped, as far as b's end before anything is written, so the run gives the bytes
of a run on a copy of the file, status 0, written where a run on a copy writes them.

Then a file that an earlier reader of the same descriptor has read to its end is appended to
as the run starts (stopped at its first lseek, where it takes the offset, after it took the
file's status): nothing of the file is left to map, so the program reads on from its offset
as it comes, and must add what was appended, status 0. Exits 77, skipped, where strace
cannot trace here."""

import argparse
import os
import signal
import subprocess
import sys
import tempfile

from session import session
from tracing import tell, traced_environment, while_stopped, why_strace_cannot_trace

A = b"123"
B = b"4" * 300_000
CHANGED_B = b"5" + B[1:-1] + b"5"
CONTENTS = A + b" " + B + b"\n"
B_AT = len(A) + 1  # where b begins in the file
B_END = B_AT + len(B)

STDOUTS = ["<f >out", "<f >>f", "<f 1<>f", "<>f >&0"]
CHANGES = ["none", "digits", "digits, times put back", "cut"]


def wanted_output(program):
    total = B[:-3] + b"567"  # 444 + 123 at the bottom, no carry
    return session(A, B, total) if program == "bigadd" else total


def stop_and_change(tracer, log, path, what):
    """Changes the file once the program has stopped, and lets it go on: true, or false where
    it never stopped."""
    return while_stopped(tracer, log, lambda _pid: change(path, what))


APPENDED_A = b"98765"
APPENDED_B = b"4321"
APPENDED_SUM = b"103086"


def change(path, what):
    if what == "none":
        return
    if what == "append":
        with open(path, "ab") as f:
            f.write(APPENDED_A + b" " + APPENDED_B + b"\n")
        return
    if what == "cut":
        os.truncate(path, len(CONTENTS) // 2)
        return
    before = os.stat(path)
    fd = os.open(path, os.O_WRONLY)
    try:
        os.pwrite(fd, CHANGED_B[:1], B_AT)
        os.pwrite(fd, CHANGED_B[-1:], B_END - 1)
    finally:
        os.close(fd)
    if what == "digits, times put back":
        os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))


def run(command, stdout_kind, what, stop_at, directory):
    """One run: its status, what it wrote on standard error, the output file's bytes and the
    input file's bytes afterwards."""
    path = os.path.join(directory, "f")
    out_path = os.path.join(directory, "out")
    with open(path, "wb") as f:
        f.write(CONTENTS)
    os.utime(path, (0, 0))  # long ago, so that a write moves the time whatever the clock's tick
    log = os.path.join(directory, "log")
    with open(log, "wb"):
        pass  # there to be read before strace first writes to it
    strace = ["strace", "-f", "-qq", "-o", log, "-e", "trace=write"]
    if stop_at is not None:
        strace += ["-e", f"inject=write:signal=SIGSTOP:when={stop_at}"]
    stdin = os.open(path, os.O_RDWR if stdout_kind == "<>f >&0" else os.O_RDONLY)
    if stdout_kind == "<f >out":
        stdout = os.open(out_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    elif stdout_kind == "<f >>f":
        stdout = os.open(path, os.O_WRONLY | os.O_APPEND)
    elif stdout_kind == "<f 1<>f":
        stdout = os.open(path, os.O_RDWR)
    else:
        stdout = stdin
    error = b""
    with open(os.path.join(directory, "error"), "w+b") as error_file:
        try:
            with subprocess.Popen(strace + command, stdin=stdin, stdout=stdout,
                                  stderr=error_file, env=traced_environment(),
                                  start_new_session=True) as tracer:
                try:
                    if stop_at is not None and not stop_and_change(tracer, log, path, what):
                        error = b"(never stopped) "
                    tracer.wait(timeout=60)
                finally:
                    if tracer.poll() is None:
                        os.killpg(tracer.pid, signal.SIGKILL)  # strace and the program
                        error += b"(timed out) "
        finally:
            os.close(stdin)
            if stdout != stdin:
                os.close(stdout)
        error_file.seek(0)
        error += error_file.read()
    with open(path, "rb") as f:
        after = f.read()
    out = b""
    if stdout_kind == "<f >out":
        with open(out_path, "rb") as f:
            out = f.read()
    return tracer.returncode, error, out, after


def problems_of(program, stdout_kind, what, status, error, out, after):
    wanted = wanted_output(program)
    changed_line = f"{program}: standard input changed while it was read\n".encode()
    contents = CONTENTS if what in ("none", "cut") else (
        CONTENTS[:B_AT] + CHANGED_B + CONTENTS[B_END:])
    if stdout_kind == "<f >out":
        if what == "none":
            return [] if (status, error, out) == (0, b"", wanted) else ["not the sum"]
        if status != 1 or error != changed_line:
            return [f"status {status}, standard error {error!r}: the change went unseen"]
        return []
    problems = []
    if status != 0 or error:
        problems.append(f"status {status}, standard error {error!r}")
    if what == "cut":
        return problems  # where the program's writes land in a cut file is not its to say
    if stdout_kind == "<f >>f":
        expected = contents + wanted
    elif stdout_kind == "<>f >&0":
        expected = contents[:B_END] + wanted
    else:
        # Written over the file from its start, where b's changed digits may or may not be
        # written over again: either byte will do there.
        expected = wanted + contents[len(wanted):]
        after = bytearray(after)
        for p, changed in ((B_AT, CHANGED_B[0]), (B_END - 1, CHANGED_B[-1])):
            if p < min(len(after), len(expected)) and after[p] == changed:
                after[p] = expected[p]
        after = bytes(after)
    if after != expected:
        at = len(os.path.commonprefix([after, expected]))
        problems.append(f"the file differs from a run on a copy from byte {at}: "
                        f"{after[at:at + 40]!r} against {expected[at:at + 40]!r}")
    return problems


def appended_after_its_end(command, program, directory):
    """A run on a file read to its end, appended to as the run starts: its problems."""
    path = os.path.join(directory, "f")
    with open(path, "wb") as f:
        f.write(b"read before\n")  # not a whole page, so that a mapping could take its tail
    os.utime(path, (0, 0))  # long ago, so that the append moves the time whatever the tick
    log = os.path.join(directory, "log")
    with open(log, "wb"):
        pass
    strace = ["strace", "-f", "-qq", "-o", log, "-e", "trace=lseek", "-e",
              "inject=lseek:signal=SIGSTOP:when=1"]
    stdin = os.open(path, os.O_RDONLY)
    error = b""
    try:
        while os.read(stdin, 1 << 16):
            pass  # the earlier reader, to the end
        with open(os.path.join(directory, "out"), "w+b") as out_file, \
                open(os.path.join(directory, "error"), "w+b") as error_file:
            with subprocess.Popen(strace + command, stdin=stdin, stdout=out_file,
                                  stderr=error_file, env=traced_environment(),
                                  start_new_session=True) as tracer:
                try:
                    if not stop_and_change(tracer, log, path, "append"):
                        error = b"(never stopped) "
                    tracer.wait(timeout=60)
                finally:
                    if tracer.poll() is None:
                        os.killpg(tracer.pid, signal.SIGKILL)
                        error += b"(timed out) "
            out_file.seek(0)
            out = out_file.read()
            error_file.seek(0)
            error += error_file.read()
    finally:
        os.close(stdin)
    wanted = (session(APPENDED_A, APPENDED_B, APPENDED_SUM) if program == "bigadd"
              else APPENDED_SUM)
    if (tracer.returncode, error, out) != (0, b"", wanted):
        return [f"status {tracer.returncode}, standard error {error!r}, output {out[-40:]!r} "
                f"against {wanted[-40:]!r}"]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]
    outcomes = []
    with tempfile.TemporaryDirectory() as directory:
        if reason := why_strace_cannot_trace():
            print(f"skipped: {reason}")
            return 77
        for stdout_kind in STDOUTS:
            for what in CHANGES:
                # Stopped at the third write: past the first part of the output, with more
                # of the sum to come.
                status, error, out, after = run(command, stdout_kind, what, 3, directory)
                problems = problems_of(args.program, stdout_kind, what, status, error, out,
                                       after)
                outcomes.append(tell(f"{stdout_kind}, change: {what}", problems))
        problems = appended_after_its_end(command, args.program, directory)
        outcomes.append(tell("<f read to its end, then appended to", problems))
    runs = len(outcomes)
    failures = outcomes.count(False)
    print(f"{runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
