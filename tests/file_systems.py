#!/usr/bin/env python3
"""Standard input a file on tmpfs and on overlayfs (the root file system of most containers),
changed by a writer while the run is stopped in the middle of the sum (strace's injection of
SIGSTOP): a digit of a already summed and one of b not yet, so that a run that saw the one
and missed the other would give bytes of no version.

On tmpfs every writer of the file's bytes is a writer of the file the program reads, so the
program holds it by a lease (traced: granted), which a writer's open during the run breaks;
a writer with the file mapped shared and writable from before the run has it refused, and
the bytes are read through checked copies. On overlayfs a process writing the layer's own file
(here the lower one, through a shared mapping dirtied before the run) is no writer of the
overlay's: the program asks for no lease there (traced: none asked) and reads through checked
copies whatever the system would grant.

Each run must give, left alone, the sum with status 0; changed, the line saying that standard
input changed, status 1, after a beginning of the old version's bytes. Overlayfs needs root to
mount: without it, or where the kernel cannot mount one, its rows are skipped with the reason
(exit 77 where no row ran); so are tmpfs's where /dev/shm is no tmpfs."""

import argparse
import mmap
import os
import shutil
import subprocess
import sys
import tempfile

from changes_by_writers import CONTENTS, N, at_a, at_b, changed, other_digit, stop_write, sum_middle
from tracing import lease_granted, lease_refused, run_traced, tell, why_strace_cannot_trace
from versions import Version, dirty_pages, problems_of

STORES = [(at_a(N // 8), other_digit(at_a(N // 8))),
          (at_b(7 * N // 8), other_digit(at_b(7 * N // 8)))]


def write_file(path):
    with open(path, "xb") as f:
        f.write(CONTENTS)
        f.flush()
        os.fsync(f.fileno())


class Tmpfs:
    """A folder of the test's own on /dev/shm: the program reads and the writer writes one
    file there."""
    name = "tmpfs"
    held = True

    def __init__(self):
        self.root = tempfile.mkdtemp(dir="/dev/shm")
        self.read_path = self.write_path = os.path.join(self.root, "f")

    def close(self):
        shutil.rmtree(self.root)


class Overlay:
    """An overlay of a lower folder holding the file, mounted in a folder of the test's own:
    the program reads the overlay's file, the writer writes the lower layer's."""
    name = "overlayfs"
    held = False

    def __init__(self):
        self.root = tempfile.mkdtemp()
        for part in ("lower", "upper", "work", "merged"):
            os.mkdir(os.path.join(self.root, part))
        self.write_path = os.path.join(self.root, "lower", "f")
        self.read_path = os.path.join(self.root, "merged", "f")
        layers = ",".join(f"{part}dir={os.path.join(self.root, part)}"
                          for part in ("lower", "upper", "work"))
        self.mounted = subprocess.run(["mount", "-t", "overlay", "overlay", "-o", layers,
                                       os.path.join(self.root, "merged")],
                                      capture_output=True, check=False)

    def close(self):
        if self.mounted.returncode == 0:
            subprocess.run(["umount", os.path.join(self.root, "merged")], check=True)
        shutil.rmtree(self.root)


def why_not(system):
    """None where the rows of system can run here, else why not."""
    if system is Tmpfs:
        with open("/proc/mounts", encoding="ascii") as mounts:
            if not any(line.split()[1:3] == ["/dev/shm", "tmpfs"] for line in mounts):
                return "/dev/shm is no tmpfs"
        return None
    if os.geteuid() != 0:
        return "not root: mounting an overlay needs root"
    probe = Overlay()
    try:
        if probe.mounted.returncode != 0:
            return f"no overlay mounts here ({probe.mounted.stderr.decode().strip()})"
    finally:
        probe.close()
    return None


def way_problems(traced, system, writer):
    """What is wrong with the way the run took: on tmpfs the lease granted, or refused while a
    writer has the file mapped; on overlayfs none asked for."""
    if system.held:
        return lease_refused(traced) if writer == "mapped" else lease_granted(traced)
    results = traced.lease_results()
    return [] if not results else [f"a lease was asked for: {results}"]


def one_run(command, system, writer, stop_at):
    """A run on a new file of system with writer ("none", "open during" or "mapped"), stopped
    at write stop_at where given, the stores made there: the run (tracing.Traced)."""
    place = system()
    memory = None
    held = None
    try:
        write_file(place.write_path)
        if writer == "mapped":
            held = os.open(place.write_path, os.O_RDWR)
            memory = mmap.mmap(held, len(CONTENTS), mmap.MAP_SHARED,
                               mmap.PROT_READ | mmap.PROT_WRITE)
            dirty_pages(memory)

        def store(_pid):
            if memory is not None:
                for offset, data in STORES:
                    memory[offset:offset + len(data)] = data
                return
            fd = os.open(place.write_path, os.O_WRONLY)  # waits until the lease is given up
            try:
                for offset, data in STORES:
                    os.pwrite(fd, data, offset)
            finally:
                os.close(fd)

        stdin = os.open(place.read_path, os.O_RDONLY)
        directory = tempfile.mkdtemp()
        try:
            return run_traced(command, stdin, "file", directory, stop_at=stop_at, action=store)
        finally:
            os.close(stdin)
            shutil.rmtree(directory)
    finally:
        if memory is not None:
            memory.close()
        if held is not None:
            os.close(held)
        place.close()


def rows(command, program, system):
    """The rows of one file system: left alone, then each writer's change; whether each
    passed."""
    old, new = Version(program, CONTENTS), Version(program, changed(STORES))
    traced = one_run(command, system, "none", None)
    problems = way_problems(traced, system, "none") + problems_of(program, traced, old, old,
                                                                  False)
    stop_at = stop_write(sum_middle(program), traced.write_sizes())
    if stop_at is None or stop_at == len(traced.write_sizes()):
        problems.append(f"no write after the middle of the sum ({traced.write_sizes()})")
    way = "the lease granted" if system.held else "no lease asked"
    outcomes = [tell(f"{system.name}, no writer: {way}, the sum", problems)]
    if problems:
        return outcomes
    writers = ["open during", "mapped"] if system.held else ["mapped"]
    for writer in writers:
        traced = one_run(command, system, writer, stop_at)
        problems = way_problems(traced, system, writer)
        if traced.status != 1:
            problems.append(f"status {traced.status}, standard error {traced.error!r}")
        problems += problems_of(program, traced, old, new, True)
        what = ("a writer opening the file during the run" if writer == "open during" else
                "a writer of the lower layer's file through a shared mapping"
                if system is Overlay else "a writer mapping the file before the run")
        outcomes.append(tell(f"{system.name}, {what}, a digit behind and one ahead: the line",
                             problems))
    return outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    if reason := why_strace_cannot_trace():
        print(f"skipped: {reason}")
        return 77
    outcomes = []
    skipped = []
    for system in (Tmpfs, Overlay):
        if reason := why_not(system):
            skipped.append(f"{system.name}: {reason}")
            continue
        outcomes += rows([args.executable], args.program, system)
    failures = outcomes.count(False)
    print(f"{len(outcomes) - failures} passed, {failures} failed")
    for reason in skipped:
        print(f"skipped: {reason}")
    if failures:
        return 1
    return 77 if not outcomes else 0


if __name__ == "__main__":
    sys.exit(main())
