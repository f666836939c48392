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
import fcntl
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
from tracing import (Traced, lease_granted, lease_refused, leases_on, run_traced, tell,
                     why_no_lease_here, why_strace_cannot_trace)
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


def block_and_raise_io():
    """SIGIO blocked, and one pending: an exec keeps both."""
    block_io()
    os.kill(os.getpid(), signal.SIGIO)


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


def set_sig_usr1(stdin):
    """The parent's F_SETSIG on standard input's description: a lease on it would signal
    SIGUSR1, whose default action ends the run."""
    fcntl.fcntl(stdin, fcntl.F_SETSIG, signal.SIGUSR1)


def take_owner(stdin):
    """A sharer of standard input's description takes its owner: a lease's break signal on it
    would come to the sharer (this process, which ignores SIGIO meanwhile)."""
    fcntl.fcntl(stdin, fcntl.F_SETOWN, os.getpid())


# How the run is left by its parent or a sharer of standard input before a writer opens the
# file during it: SIGIO blocked or ignored (the line of /proc/PID/status that shows it), the
# parent's F_SETSIG on the description, and a sharer's F_SETOWN on it while the run is stopped.
# None reaches the program's lease, on a description of its own with a signal of its own.
LEFT_SO = [("SIGIO left blocked by the parent", block_io, "SigBlk", None, None),
           ("SIGIO left ignored by the parent", ignore_io, "SigIgn", None, None),
           ("the parent's F_SETSIG of SIGUSR1 on standard input", None, None, set_sig_usr1,
            None),
           ("a sharer's F_SETOWN on standard input during the run", None, None, None,
            take_owner)]


def signal_left_runs(command, program, directory):
    """Each way of LEFT_SO, a writer's open during the run: the open returns well within the
    break time (half of it is the bound here, a bound on the behaviour, as the program gives
    the lease up at once, not on speed), and the run ends with the line, after a beginning of
    the old version's bytes."""
    outcomes = []
    bound = break_time() / 2
    old = Version(program, CONTENTS)
    for how, preexec_fn, field, before, during in LEFT_SO:
        name = f"{how}, the file opened for writing during the run"
        if field is not None and not left_so(preexec_fn, field):
            outcomes.append(tell(name, ["strace did not hand the program SIGIO so"]))
            continue
        path = scratch_file(directory, CONTENTS)
        took = []
        stdin = os.open(path, os.O_RDONLY)

        def open_and_write(_pid):
            if during is not None:
                during(stdin)
            start = time.monotonic()
            fd = os.open(path, os.O_WRONLY)  # waits until the program gives its lease up
            took.append(time.monotonic() - start)
            try:
                os.pwrite(fd, TOGGLED, TOGGLED_AT)
            finally:
                os.close(fd)

        if before is not None:
            before(stdin)
        io_was = signal.signal(signal.SIGIO, signal.SIG_IGN)
        try:
            traced = run_traced(command, stdin, "file", os.path.dirname(path), stop_at=STOP_AT,
                                action=open_and_write, preexec_fn=preexec_fn)
        finally:
            signal.signal(signal.SIGIO, io_was)
            os.close(stdin)
        problems = lease_granted(traced)
        if not took or took[0] >= bound:
            problems.append(f"the writer's open took {took} s, not under {bound} s (half the "
                            "break time)")
        if traced.status != 1:
            problems.append(f"status {traced.status}, standard error {traced.error!r}")
        else:
            problems += problems_of(program, traced, old, old, True)
        outcomes.append(tell(name, problems, f" (the open took {took[0]:.2f} s)" if took else ""))
        shutil.rmtree(os.path.dirname(path))
    return outcomes


def kill_with(number):
    return lambda pid: os.kill(pid, number)


# Signals the program does not own, sent during a held run (while it is stopped), each with
# the effect it has on any process, and the exit status that shows it: ignored where the
# parent left it ignored, the default action where it did not. Its own break signal, sent by
# kill while the lease stands, is no break.
SENT = [("SIGIO, left ignored by the parent", ignore_io, signal.SIGIO, 0),
        ("SIGIO, its action the default", None, signal.SIGIO, -signal.SIGIO),
        ("the program's own break signal", None, signal.SIGRTMIN, 0)]


def chmod(path):
    os.chmod(path, 0o600)


def hard_link(path):
    os.link(path, path + ".link")


def name_replaced(path):
    """As sed -i and mv do: another file made, and renamed over the name."""
    with open(path + ".new", "xb") as f:
        f.write(NEW_CONTENTS)
    os.rename(path + ".new", path)


def cut_for_reading(path):
    """An open for reading with O_TRUNC, which cuts the file and breaks no read lease."""
    os.close(os.open(path, os.O_RDONLY | os.O_TRUNC))


# What is done to the file during a held run, and whether it changes its bytes. Its metadata
# (the mode, a link, the name given to another file) is no change: the sum, status 0.
DONE = [("the file's mode changed", chmod, False),
        ("a hard link made to the file", hard_link, False),
        ("the file's name given to another file", name_replaced, False),
        ("the file cut by an open for reading", cut_for_reading, True)]


def not_a_change_runs(command, program, directory):
    """Signals the program does not own, and changes to the file's metadata, during a held run:
    none is taken for a change. SIGIO left blocked and pending by the parent is left so, and a
    cut that breaks no lease is still told, with the line."""
    old = Version(program, CONTENTS)
    outcomes = []
    path = scratch_file(directory, CONTENTS)
    with open(path, "rb") as stdin:
        run = subprocess.run(command, stdin=stdin, capture_output=True, check=False,
                             preexec_fn=block_and_raise_io)
    problems = problems_of(program, Traced(run.returncode, run.stderr, run.stdout, b""), old, old,
                           False)
    outcomes.append(tell("SIGIO left blocked and pending by the parent: the sum", problems))
    shutil.rmtree(os.path.dirname(path))
    for name, preexec_fn, number, status in SENT:
        path = scratch_file(directory, CONTENTS)
        stdin = os.open(path, os.O_RDONLY)
        try:
            traced = run_traced(command, stdin, "pipe", os.path.dirname(path), stop_at=STOP_AT,
                                action=kill_with(number), preexec_fn=preexec_fn)
        finally:
            os.close(stdin)
        problems = lease_granted(traced)
        if status == 0:
            problems += problems_of(program, traced, old, old, False)
        elif traced.status != status:
            problems.append(f"status {traced.status}, not {status}")
        outcomes.append(tell(f"{name}, sent during a held run: status {status}", problems))
        shutil.rmtree(os.path.dirname(path))
    for name, do, changes in DONE:
        path = scratch_file(directory, CONTENTS)
        stdin = os.open(path, os.O_RDONLY)
        try:
            traced = run_traced(command, stdin, "file", os.path.dirname(path), stop_at=STOP_AT,
                                action=lambda _pid, do=do, path=path: do(path))
        finally:
            os.close(stdin)
        problems = lease_granted(traced)
        if changes and traced.status != 1:
            problems.append(f"status {traced.status}, standard error {traced.error!r}")
        problems += problems_of(program, traced, old, old, changes)
        outcomes.append(tell(f"{name} during a held run: "
                             + ("the line" if changes else "the sum"), problems))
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
            outcomes += not_a_change_runs(command, args.program, directory)
            for cause in CAUSES:
                outcomes += refused_runs(command, args.program, *cause, directory)
    runs = len(outcomes)
    failures = outcomes.count(False)
    print(f"{runs - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
