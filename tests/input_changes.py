#!/usr/bin/env python3
"""Standard output against a change to the file on standard input in the middle of the sum.
Standard output is another file (<f >out), the same file appended to (<f >>f), the same file
opened on its own from its start (<f 1<>f), or standard input itself (<>f >&0); the change is
none, b's first and last digits each raised by one (same size, digits for digits), the same
with the file's times put back as they were, or a cut to half the file. The run is stopped at
a write in the middle of its output (strace's injection of SIGSTOP), changed, and let go on.

Where output is another file, the input is mapped, and a change must end the run with the
line saying that standard input changed, status 1. Where it is the same file, the input is
read whole before anything is written, so the run gives the bytes of a run on a copy of the
file, status 0, written where a run on a copy writes them. Exits 77, skipped, where strace
cannot trace here."""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

from cases import session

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


def program_under(tracer, executable):
    """The traced program's process id, once strace has started it (strace starts a child of
    its own first, to try what the kernel offers)."""
    name = os.path.basename(executable).encode()
    while tracer.poll() is None:
        with open(f"/proc/{tracer.pid}/task/{tracer.pid}/children", encoding="ascii") as f:
            for child in f.read().split():
                try:
                    with open(f"/proc/{child}/cmdline", "rb") as c:
                        if os.path.basename(c.read().split(b"\0")[0]) == name:
                            return int(child)
                except FileNotFoundError:
                    pass
        time.sleep(0.001)
    return None


def state_of(pid):
    """The process's state letter and how many write calls it has made."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        state = f.read().rsplit(")", 1)[1].split()[0]
    with open(f"/proc/{pid}/io", encoding="ascii") as f:
        fields = dict(line.split(": ") for line in f.read().splitlines())
    return state, fields["syscw"]


def wait_until_stopped(pid, tracer):
    """Waits until the program is stopped by the signal. A tracee stops at each system call
    too, in the same state, but only for as long as the tracer takes to let it go on."""
    deadline = time.monotonic() + 30
    while tracer.poll() is None and time.monotonic() < deadline:
        try:
            seen = state_of(pid)
            if seen[0] in ("t", "T"):
                time.sleep(0.1)
                if state_of(pid) == seen:
                    return True
        except FileNotFoundError:
            return False
        time.sleep(0.001)
    return False


def change(path, what):
    if what == "none":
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
    strace = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write"]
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
    try:
        with subprocess.Popen(strace + command, stdin=stdin, stdout=stdout,
                              stderr=subprocess.PIPE) as tracer:
            if stop_at is not None:
                program = program_under(tracer, command[-1])
                if program is not None and wait_until_stopped(program, tracer):
                    change(path, what)
                    os.kill(program, signal.SIGCONT)
            try:
                error = tracer.communicate(timeout=60)[1]
            except subprocess.TimeoutExpired:
                tracer.kill()
                error = tracer.communicate()[1] + b"(timed out)"
    finally:
        os.close(stdin)
        if stdout != stdin:
            os.close(stdout)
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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]
    failures = runs = 0
    with tempfile.TemporaryDirectory() as directory:
        try:
            subprocess.run(["strace", "-o", "/dev/null", "true"], check=True)
        except (OSError, subprocess.CalledProcessError) as error:
            print(f"skipped: strace cannot trace here ({error})")
            return 77
        for stdout_kind in STDOUTS:
            for what in CHANGES:
                runs += 1
                # Stopped at the third write: past the first part of the output, with more
                # of the sum to come.
                status, error, out, after = run(command, stdout_kind, what, 3, directory)
                problems = problems_of(args.program, stdout_kind, what, status, error, out,
                                       after)
                name = f"{stdout_kind}, change: {what}"
                if problems:
                    failures += 1
                    print(f"FAIL {name}")
                    for problem in problems:
                        print("  " + problem)
                else:
                    print(f"ok   {name}")
    print(f"{runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
