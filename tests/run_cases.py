#!/usr/bin/env python3
"""Runs one program's end-to-end cases: feeds each case's bytes to the built program and
compares the exact bytes on standard output, standard error and the exit status."""

import argparse
import ctypes
import functools
import os
import resource
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

from cases import CASES, SMALL_FILE

# The socket that a "socket" case writes into sends no more than a few KiB ahead of its
# reader, and a send that waits longer than this fails.
SOCKET_BUFFER = 4096
SEND_TIMEOUT_US = 500_000

LINE_ENDS = {"lf": b"\n", "crlf": b"\r\n"}
ADDR_COMPAT_LAYOUT = 0x0200000  # personality(2): mappings from the bottom up


# Standard input a regular file: opened for reading, which the system holds where it can, and
# for reading and writing, which it cannot hold, so that it is read through checked copies.
FILE_KINDS = ("file", "file opened for writing")


def run_case(case, command, line_end, directory):
    stdin = None
    writer = None
    feeder = None
    reader = None
    stdout = subprocess.PIPE
    path = os.path.join(directory, "stdin")
    if case.stdin_kind == "directory":
        stdin = os.open(directory, os.O_RDONLY)
    elif case.stdin_kind == "nonblocking pipe":
        # The bytes and nothing more for now: the writer stays open, so a read finds the
        # pipe empty and fails with EAGAIN instead of waiting or seeing its end.
        stdin, writer = os.pipe()
        os.write(writer, case.stdin)
        os.set_blocking(stdin, False)
    elif case.stdin_kind == "zero device":
        stdin = os.open("/dev/zero", os.O_RDONLY)
    elif case.stdin_kind == "closed":
        stdin = os.open(os.devnull, os.O_RDONLY)  # closed in the child, before the program
    elif case.stdin_kind in FILE_KINDS or case.rest is not None:
        # A file, whose offset the program shares with this process.
        with open(path, "wb") as f:
            for piece in stdin_pieces(case):
                f.write(piece)
        # Written long ago, so that any write during the run moves the file's time, whatever
        # the tick of the file system's clock.
        os.utime(path, (0, 0))
        writable = case.stdout_kind == "stdin" or case.stdin_kind == "file opened for writing"
        stdin = os.open(path, os.O_RDWR if writable else os.O_RDONLY)
        os.lseek(stdin, case.stdin_offset, os.SEEK_SET)
    elif case.leading_zeros or case.midway is not None:
        # Fed from a thread, as the program may stop reading long before the end, and the
        # runner may be reading its output; the thread ends when the pipe's read end is
        # closed after the run.
        stdin, fed = os.pipe()
        feeder = threading.Thread(target=feed, args=(fed, case))
        feeder.start()
    output_path = os.path.join(directory, "stdout")
    if case.stdout_kind == "full":
        stdout = open("/dev/full", "wb")  # pylint: disable=consider-using-with
    elif case.stdout_kind == "small file":
        stdout = open(output_path, "wb")  # pylint: disable=consider-using-with
    elif case.stdout_kind == "stdin":
        stdout = stdin
    elif case.stdout_kind == "closed":
        stdout = subprocess.DEVNULL  # closed in the child, before the program
    elif case.stdout_kind == "socket":
        stdout, reader = socket.socketpair()
        stdout.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, SOCKET_BUFFER)
        stdout.setsockopt(socket.SOL_SOCKET, socket.SO_SNDTIMEO,
                          struct.pack("@ll", 0, SEND_TIMEOUT_US))

    # Closed in the child once its standard streams are set up, as a shell's <&- and >&- do.
    closed = [fd for fd, kind in ((0, case.stdin_kind), (1, case.stdout_kind)) if kind == "closed"]

    def set_up():
        for fd in closed:
            os.close(fd)
        if case.memory_limit is not None:
            resource.setrlimit(resource.RLIMIT_AS, (case.memory_limit, case.memory_limit))
        if case.stdout_kind == "small file":
            resource.setrlimit(resource.RLIMIT_FSIZE, (SMALL_FILE, SMALL_FILE))
        if case.sigbus_blocked:
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGBUS})
        if case.sigbus_pending:
            os.kill(os.getpid(), signal.SIGBUS)  # blocked, so it stays pending through exec
        if case.mappings_bottom_up:
            ctypes.CDLL(None).personality(ADDR_COMPAT_LAYOUT)

    # Set up between fork and exec only where the case needs it: otherwise the run starts by
    # vfork, which copies none of the page tables of this process and its long inputs.
    needs_set_up = (closed or case.memory_limit is not None or case.stdout_kind == "small file"
                    or case.sigbus_blocked or case.sigbus_pending or case.mappings_bottom_up)

    rest = None
    try:
        streams = {"input": case.stdin} if stdin is None else {"stdin": stdin}
        run = (subprocess.run if case.midway is None
               else functools.partial(run_midway, case, path, reader))
        done = run(command, **streams, stdout=stdout, env=environment_for(case),
                   stderr=subprocess.PIPE, preexec_fn=set_up if needs_set_up else None,
                   timeout=120, check=False)
        if case.rest is not None:
            rest = read_all(stdin)
    finally:
        for fd in (stdin, writer):
            if fd is not None:
                os.close(fd)
        if feeder is not None:
            feeder.join()
        for end in (stdout, reader):
            if hasattr(end, "close"):
                end.close()
    if case.stdout_kind in ("small file", "stdin"):
        with open(output_path if case.stdout_kind == "small file" else path, "rb") as f:
            done.stdout = f.read()

    problems = []
    expected = case.stdout.replace(b"\n", line_end)
    if case.stdout_kind == "small file":
        expected = expected[:SMALL_FILE]
    if rest != case.rest:
        problems.append(f"the next reader of standard input gets {show(rest)}, "
                        f"expected {show(case.rest)}")
    got = done.stdout if done.stdout is not None else b""
    if case.stdout_prefix:
        if len(got) >= len(expected) or not expected.startswith(got):
            at = len(os.path.commonprefix([got, expected]))
            problems.append(f"standard output is not a part of the expected one from its start: "
                            f"{len(got)} bytes of {len(expected)}, the first wrong at {at}:\n"
                            f"  expected {show(expected[at:])}\n  got      {show(got[at:])}")
    elif case.stdout_digits_may_differ:
        digit = b"0123456789"
        if len(got) > len(expected) or any(
                (g in digit) != (e in digit) or (e not in digit and g != e)
                for g, e in zip(got, expected)):
            problems.append(f"standard output is not the expected one with other digits:\n"
                            f"  expected {show(expected)}\n  got      {show(got)}")
    elif got != expected:
        problems.append(f"standard output differs:\n  expected {show(expected)}\n"
                        f"  got      {show(got)}")
    if done.returncode != case.status:
        problems.append(f"exit status {done.returncode}, expected {case.status}")
    if case.error is None:
        if done.stderr:
            problems.append(f"unexpected standard error {show(done.stderr)}")
    else:
        error = done.stderr.replace(line_end, b"\n")
        lines = error.split(b"\n")
        if not error.startswith(case.error) or len(lines) != 2 or lines[1] != b"":
            problems.append(f"standard error {show(done.stderr)}, expected one line starting "
                            f"{show(case.error)}")
    return problems


def run_midway(case, path, reader, command, *, stdin, stdout, timeout, check, **options):
    """subprocess.run for a case with a midway action: reads standard output until the
    action's mark has arrived, then stops reading it, so that the program, which has far
    more left to write than the pipe or socket holds, blocks with that work still to do;
    acts; then reads the rest. A socket is read on only once a write into it has failed,
    so that a program that went on after the failure would get the rest of its output out."""
    del check  # the status is compared by the caller
    with subprocess.Popen(command, stdin=stdin, stdout=stdout, **options) as process:
        try:
            if reader is None:
                reader = process.stdout
            else:
                stdout.close()  # so that the reader sees the end once the program has ended
            got = b""
            while case.midway.after not in got:
                chunk = os.read(reader.fileno(), 1 << 16)
                if not chunk:
                    break
                got += chunk
            act(case.midway, path, process)
            if case.stdout_kind == "socket":
                wait_for_failed_write(process)
                got += read_all(reader.fileno())
            rest, error = process.communicate(timeout=timeout)
        finally:
            if process.poll() is None:
                process.kill()
    return subprocess.CompletedProcess(command, process.returncode, got + (rest or b""), error)


def wait_for_failed_write(process):
    """Waits until the program has ended, or has had a write end with nothing written and
    waits in another one. The counts of its write calls and bytes, taken while it waits
    (they do not change then), tell: one more call, no more bytes."""
    before = None
    while process.poll() is None:
        try:
            counts = write_counts(process.pid)
            with open(f"/proc/{process.pid}/stat", encoding="ascii") as f:
                waiting = f.read().rsplit(")", 1)[1].split()[0] == "S"
            if waiting and write_counts(process.pid) == counts:
                if before is not None and counts[0] > before[0] and counts[1] == before[1]:
                    return
                before = counts
        except FileNotFoundError:
            return  # it has ended
        time.sleep(0.001)


def write_counts(pid):
    """How many write calls the process has ended and how many bytes they wrote."""
    with open(f"/proc/{pid}/io", encoding="ascii") as f:
        fields = dict(line.split(": ") for line in f.read().splitlines())
    return int(fields["syscw"]), int(fields["wchar"])


def act(midway, path, process):
    if midway.cut_to is not None:
        os.truncate(path, midway.cut_to)
    if midway.write_at is not None:
        fd = os.open(path, os.O_WRONLY)
        try:
            os.pwrite(fd, midway.data, midway.write_at)
        finally:
            os.close(fd)
    if midway.signal is not None:
        process.send_signal(midway.signal)


def stdin_pieces(case):
    """Standard input's bytes: the leading zero bytes a MiB at a time, then the case's."""
    left = case.leading_zeros
    while left > 0:
        size = min(left, 1 << 20)
        yield bytes(size)
        left -= size
    yield case.stdin


def feed(fd, case):
    try:
        with open(fd, "wb") as pipe:
            for piece in stdin_pieces(case):
                pipe.write(piece)
    except BrokenPipeError:
        pass  # the program stopped reading, as it may


def read_all(fd):
    data = b""
    while chunk := os.read(fd, 1 << 20):
        data += chunk
    return data


def environment_for(case):
    environment = {k: v for k, v in os.environ.items()
                   if k != "LANG" and not k.startswith("LC_")}
    if case.locale is not None:
        environment["LANG"] = environment["LC_ALL"] = case.locale
    return environment


def show(data, limit=160):
    text = repr(data[:limit])
    return text + (f"... ({len(data)} bytes)" if len(data) > limit else "")


def reason_to_skip(case, args):
    if case.memory_limit is not None and args.no_memory_limit:
        return "no address-space limit in this build"
    if case.status < 0 and args.emulator:
        return "the emulator writes a line of its own when the program dies of a signal"
    if case.midway is not None and case.midway.faults and any(
            word.endswith("qemu-s390x") for word in args.emulator):
        return "qemu-user hands an s390x fault's address on wrongly, so the fault is left alone"
    if args.reads_files and case.stdin_kind in FILE_KINDS:
        return "this build reads a file as it comes, as it does a pipe, and maps none"
    if case.windows_only and not args.windows:
        return "a Ctrl-Z ends the input of a Windows build alone"
    if args.windows:
        if case.stdin_kind == "nonblocking pipe":
            return "a Windows program does not see a pipe's non-blocking mode"
        if case.stdout_kind == "small file":
            return "the file-size limit would apply to Wine itself"
        if case.stdout_kind == "socket":
            return "a Unix socket's send timeout is not a Windows program's"
        if case.sigbus_blocked:
            return "a Windows program has no SIGBUS to block"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, help="whose cases to run")
    parser.add_argument("--emulator", action="append", default=[],
                        help="a word of the command put in front of the program (repeatable)")
    parser.add_argument("--line-end", choices=LINE_ENDS, default="lf",
                        help="the line end that the program writes")
    parser.add_argument("--no-memory-limit", action="store_true",
                        help="skip the cases that limit memory (sanitizers need a large one)")
    parser.add_argument("--windows", action="store_true",
                        help="the program is a Windows build: skip the cases that it cannot meet")
    parser.add_argument("--reads-files", action="store_true",
                        help="the program reads a file as it comes: skip the cases of a file")
    parser.add_argument("executable")
    args = parser.parse_args()

    command = args.emulator + [args.executable]
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # a run that dies leaves no core
    passed = failed = skipped = 0
    with tempfile.TemporaryDirectory() as directory:
        for case in CASES:
            if case.program != args.program:
                continue
            reason = reason_to_skip(case, args)
            if reason:
                skipped += 1
                print(f"skip {case.name}: {reason}")
                continue
            problems = run_case(case, command, LINE_ENDS[args.line_end], directory)
            if problems:
                failed += 1
                print(f"FAIL {case.name}")
                for problem in problems:
                    print("  " + problem)
            else:
                passed += 1
                print(f"ok   {case.name}")
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
