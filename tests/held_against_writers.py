#!/usr/bin/env python3
"""Standard input a file that the program holds against writers while it reads it, and the
ways it takes where the system will not hold the file. Where the file is mapped, the program
asks for a read lease first (traced here: fcntl F_SETLEASE); a writer that opens the file
during the run breaks it.

- The lease held: a run stopped at a write in the middle of its output (strace's injection
  of SIGSTOP) shows in /proc/locks a lease of the program's pid on the file's device and
  inode, and let go on, it gives the sum, status 0.
- A lease-break signal (SIGIO) that the parent left blocked, or ignored: the program, stopped,
  has a writer open the file, then goes on. The writer's open must return well before the
  system's break time (/proc/sys/fs/lease-break-time; half of it is the bound here, a bound on
  the behaviour, as the program gives the lease up at once, not on speed), and the run end
  with the line saying that standard input changed, status 1. Left blocked or ignored by the
  program, the signal would hold the writer the whole break time, or the break go unseen.
- The causes of a refused lease that a test can arrange: a writer that holds the file open,
  and mapped shared and writable, before the run; standard input opened for reading and
  writing (<>f); with --not-own-file, a file that is not the user's own, the program run as
  nobody on a file of root's (needs root, to make the user; root itself may lease any file).
  For each: the lease is refused (traced), /proc/locks shows no lease of the program's while
  it is stopped, and the run gives the sum; then a writer toggles a digit of b for the whole of
  each of several runs, with no coordination (through the mapping, or pwrite). The refusal's
  error tells its cause: EAGAIN for a writer, EACCES for the owner, which is looked at first.
  Each run must give the exact bytes of one version, status 0, or the line saying that
  standard input changed, status 1.

Exits 77, skipped, where strace cannot trace here, where this file system grants no leases,
and for --not-own-file where not root or with no user nobody."""

import argparse
import mmap
import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from cases import digit_run
from tracing import (lease_granted, lease_refused, leases_on, run_traced, tell, why_no_lease_here,
                     why_strace_cannot_trace)
from versions import Version, changed_line, dirty_pages, problems_of, scratch_file

A = digit_run(1_000_000, 41)
B = digit_run(1_000_000 - 777, 42)
CONTENTS = A + b" " + B + b"\n"
TOGGLED_AT = len(A) + 1 + len(B) // 2  # a digit in the middle of b
TOGGLED = bytes([CONTENTS[TOGGLED_AT] ^ 1])  # another digit: 0 and 1, 2 and 3, ...
NEW_CONTENTS = CONTENTS[:TOGGLED_AT] + TOGGLED + CONTENTS[TOGGLED_AT + 1:]
STOP_AT = 3  # a write past the first part of the output, with more of the sum to come
RACED_RUNS = 4
STDOUTS = ["file", "pipe"]


class Toggler:
    """A writer that turns a digit of b to another and back, by calls of write(digit), from
    when it is entered until it is left."""

    def __init__(self, write):
        self.write = write
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.toggle)

    def toggle(self):
        while not self.done.is_set():
            for digit in (TOGGLED, CONTENTS[TOGGLED_AT:TOGGLED_AT + 1]):
                self.write(digit)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.done.set()
        self.thread.join()


def holding_writer(path):
    """A writer that holds the file open and mapped shared and writable, its pages dirtied,
    from before the run: standard input read-only, the writer's stores its toggle."""
    held = os.open(path, os.O_RDWR)
    memory = mmap.mmap(held, len(CONTENTS), mmap.MAP_SHARED, mmap.PROT_READ | mmap.PROT_WRITE)
    dirty_pages(memory)

    def write(digit):
        memory[TOGGLED_AT:TOGGLED_AT + 1] = digit

    def close():
        memory.close()
        os.close(held)

    return os.open(path, os.O_RDONLY), write, close, None


def read_write_stdin(path):
    """Standard input opened for reading and writing (<>f), toggled through its own
    descriptor: no other open of the file for writing."""
    stdin = os.open(path, os.O_RDWR)
    return stdin, lambda digit: os.pwrite(stdin, digit, TOGGLED_AT), lambda: None, None


def not_own_file(path):
    """A file of root's, readable by all, read by the program run as nobody; toggled by a
    writer that opens it at its first write. The lease is refused for the owner before any
    writer is looked at (EACCES, not EAGAIN), so the writer may come at any time."""
    os.chmod(path, 0o644)
    writer = []

    def write(digit):
        if not writer:
            writer.append(os.open(path, os.O_WRONLY))
        os.pwrite(writer[0], digit, TOGGLED_AT)

    def close():
        for fd in writer:
            os.close(fd)

    return os.open(path, os.O_RDONLY), write, close, "nobody"


# Each cause: its name, how it is set up (given the file's path: standard input, the writer's
# write of a digit, what closes the writer, the user to run the program as), and the error the
# lease is refused with.
CAUSES = [("a writer holding the file open and mapped before the run", holding_writer,
           "EAGAIN"),
          ("standard input opened for reading and writing (<>f)", read_write_stdin, "EAGAIN")]
NOT_OWN_FILE = ("a file not the user's own, run as nobody", not_own_file, "EACCES")


def refused_runs(command, program, cause, set_up, error, directory):
    """A cause of a refused lease: a stopped run, then raced ones; whether each passed."""
    old, new = Version(program, CONTENTS), Version(program, NEW_CONTENTS)
    outcomes = []
    for stdout_kind in STDOUTS:
        path = scratch_file(directory, CONTENTS)
        leases = []
        stdin, _, close, user = set_up(path)
        try:
            traced = run_traced(command, stdin, stdout_kind, os.path.dirname(path),
                                stop_at=STOP_AT, user=user,
                                action=lambda pid: leases.extend(leases_on(path, pid)))
        finally:
            os.close(stdin)
            close()
        problems = lease_refused(traced, error) + problems_of(program, traced, old, old,
                                                               False)
        if leases:
            problems.append(f"/proc/locks showed a lease of the program's: {leases}")
        outcomes.append(tell(f"{cause}, standard output a {stdout_kind}: refused, no lease "
                             "shown, the sum", problems))
        shutil.rmtree(os.path.dirname(path))
        for k in range(RACED_RUNS):
            path = scratch_file(directory, CONTENTS)
            stdin, write, close, user = set_up(path)
            try:
                with Toggler(write):
                    traced = run_traced(command, stdin, stdout_kind, os.path.dirname(path),
                                        user=user)
            finally:
                os.close(stdin)
                close()
            problems = lease_refused(traced, error) + problems_of(program, traced, old, new,
                                                                   True)
            how = "the line" if traced.status == 1 else "a version"
            outcomes.append(tell(f"{cause}, standard output a {stdout_kind}, a digit toggled "
                                 f"through the run, run {k + 1}", problems, f" ({how})"))
            shutil.rmtree(os.path.dirname(path))
    return outcomes


def held_runs(command, program, directory):
    """The lease held: shown in /proc/locks while the run is stopped; the sum."""
    old = Version(program, CONTENTS)
    outcomes = []
    for stdout_kind in STDOUTS:
        path = scratch_file(directory, CONTENTS)
        leases = []
        stdin = os.open(path, os.O_RDONLY)
        try:
            traced = run_traced(command, stdin, stdout_kind, os.path.dirname(path),
                                stop_at=STOP_AT,
                                action=lambda pid: leases.extend(leases_on(path, pid)))
        finally:
            os.close(stdin)
        problems = lease_granted(traced) + problems_of(program, traced, old, old, False)
        if len(leases) != 1 or " READ " not in leases[0]:
            problems.append(f"/proc/locks showed no one read lease of the program's on the "
                            f"file while it was stopped: {leases}")
        outcomes.append(tell(f"nothing else holding the file, standard output a {stdout_kind}: "
                             f"the lease granted, shown ({leases}), the sum", problems))
        shutil.rmtree(os.path.dirname(path))
    return outcomes


def block_io():
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGIO})


def ignore_io():
    signal.signal(signal.SIGIO, signal.SIG_IGN)


# How the parent leaves SIGIO, and the line of /proc/PID/status that shows it.
SIGIO_LEFT = [("blocked", block_io, "SigBlk"), ("ignored", ignore_io, "SigIgn")]


def left_so(preexec_fn, field):
    """Whether a process run under strace as the program is gets SIGIO as preexec_fn left it."""
    status = subprocess.run(["strace", "-f", "-qq", "-o", os.devnull, "cat", "/proc/self/status"],
                            preexec_fn=preexec_fn, capture_output=True, check=True).stdout
    line = next(line for line in status.decode().splitlines() if line.startswith(field + ":"))
    return int(line.split()[1], 16) >> (signal.SIGIO - 1) & 1 == 1


def break_time():
    try:
        with open("/proc/sys/fs/lease-break-time", encoding="ascii") as f:
            return int(f.read())
    except OSError:
        return 45  # the system's default


def signal_left_runs(command, program, directory):
    """SIGIO left blocked or ignored by the parent, a writer's open during the run: the open
    returns well within the break time, and the run ends with the line."""
    outcomes = []
    bound = break_time() / 2
    for how, preexec_fn, field in SIGIO_LEFT:
        name = f"SIGIO left {how} by the parent, the file opened for writing during the run"
        if not left_so(preexec_fn, field):
            outcomes.append(tell(name, [f"strace did not hand the program SIGIO {how}"]))
            continue
        path = scratch_file(directory, CONTENTS)
        took = []

        def open_and_write(_pid):
            start = time.monotonic()
            fd = os.open(path, os.O_WRONLY)  # waits until the program gives its lease up
            took.append(time.monotonic() - start)
            try:
                os.pwrite(fd, TOGGLED, TOGGLED_AT)
            finally:
                os.close(fd)

        stdin = os.open(path, os.O_RDONLY)
        try:
            traced = run_traced(command, stdin, "file", os.path.dirname(path), stop_at=STOP_AT,
                                action=open_and_write, preexec_fn=preexec_fn)
        finally:
            os.close(stdin)
        problems = lease_granted(traced)
        if not took or took[0] >= bound:
            problems.append(f"the writer's open took {took} s, not under {bound} s (half the "
                            "break time)")
        if (traced.status, traced.error) != (1, changed_line(program)):
            problems.append(f"status {traced.status}, standard error {traced.error!r}")
        outcomes.append(tell(name, problems, f" (the open took {took[0]:.2f} s)" if took else ""))
        shutil.rmtree(os.path.dirname(path))
    return outcomes


def why_not_as_nobody(executable):
    if os.geteuid() != 0:
        return "not root: a file not the user's own is arranged by running the program as nobody"
    try:
        pwd.getpwnam("nobody")
    except KeyError:
        return "no user nobody to run the program as"
    if subprocess.run(["strace", "-qq", "-o", os.devnull, "-u", "nobody", "test", "-x",
                       executable], check=False).returncode != 0:
        return f"nobody may not run {executable}"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("--not-own-file", action="store_true",
                        help="only the cause of a file not the user's own (needs root)")
    parser.add_argument("executable")
    args = parser.parse_args()
    command = [args.executable]
    if reason := why_strace_cannot_trace():
        print(f"skipped: {reason}")
        return 77
    if args.not_own_file and (reason := why_not_as_nobody(args.executable)):
        print(f"skipped: {reason}")
        return 77
    outcomes = []
    with tempfile.TemporaryDirectory() as directory:
        os.chmod(directory, 0o755)  # for the program run as nobody: it opens nothing itself
        if reason := why_no_lease_here(directory):
            print(f"skipped: {reason}")
            return 77
        if args.not_own_file:
            outcomes += refused_runs(command, args.program, *NOT_OWN_FILE, directory)
        else:
            outcomes += held_runs(command, args.program, directory)
            outcomes += signal_left_runs(command, args.program, directory)
            for cause in CAUSES:
                outcomes += refused_runs(command, args.program, *cause, directory)
    runs = len(outcomes)
    failures = outcomes.count(False)
    print(f"{runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
