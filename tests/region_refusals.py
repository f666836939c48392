#!/usr/bin/env python3
"""Runs a build that holds a long input read as it comes in a region of huge pages, on long
inputs from a pipe, with each call that the region is made with refused (strace's fault
injection), as a system call filter or a kernel without transparent huge pages refuses it: the
run must hold the input in the buffer instead and give exactly the right output with status 0.
Then with the machine's memory told as 16 MiB or 2 MiB (strace writing sysinfo's answer), so
that the region is as large as that, or too small to be taken at all: an input that fits the
region is added, one longer than it fills it and ends the run with the one line saying that
memory ran out and status 1, never a sum of the part that fitted; where the region is too
small to take, the buffer holds the input. Exits 77, skipped, where strace cannot trace here."""

import argparse
import ctypes
import os
import subprocess
import sys
import tempfile
from dataclasses import dataclass

from session import PROMPT_A, PROMPT_B, session
from tracing import tell, traced_environment, why_strace_cannot_trace


class Sysinfo(ctypes.Structure):
    """struct sysinfo as this machine's C library lays it out (sys/sysinfo.h)."""
    _fields_ = [("uptime", ctypes.c_long), ("loads", ctypes.c_ulong * 3),
                ("totalram", ctypes.c_ulong), ("freeram", ctypes.c_ulong),
                ("sharedram", ctypes.c_ulong), ("bufferram", ctypes.c_ulong),
                ("totalswap", ctypes.c_ulong), ("freeswap", ctypes.c_ulong),
                ("procs", ctypes.c_ushort), ("pad", ctypes.c_ushort),
                ("totalhigh", ctypes.c_ulong), ("freehigh", ctypes.c_ulong),
                ("mem_unit", ctypes.c_uint),
                ("_f", ctypes.c_char * (20 - 2 * ctypes.sizeof(ctypes.c_long)
                                        - ctypes.sizeof(ctypes.c_uint)))]


def memory_told(size):
    """strace's injection that makes sysinfo answer that the machine has size bytes of memory
    and no swap: the region is reserved as large as that."""
    told = bytes(Sysinfo(totalram=size, mem_unit=1)).hex()
    return f"inject=sysinfo:poke_exit=@arg1={told}"


@dataclass
class Run:
    name: str
    call: str  # the call traced, and refused or answered as inject says
    inject: str
    a: bytes
    b: bytes
    runs_out_in: str  # the operand memory runs out in, "a" or "b"; "" where the sum is written


MIB = 1 << 20
A = b"1" * 3_000_000  # past the 2 MiB after which the region is taken
RUNS = [
    Run("sysinfo refused with EPERM", "sysinfo",  # the machine's memory, kept by a sandbox
        "inject=sysinfo:error=EPERM", A, b"2", ""),
    Run("madvise refused with EINVAL", "madvise",  # the advice for huge pages, where none
        "inject=madvise:error=EINVAL", A, b"2", ""),
    Run("memory of 2 MiB, a region too small to take", "sysinfo", memory_told(2 * MIB), A,
        b"2", ""),
    Run("memory of 16 MiB, an input that fits the region", "sysinfo", memory_told(16 * MIB),
        b"1" * (12 * MIB), b"2", ""),
    Run("memory of 16 MiB, a fills the region", "sysinfo", memory_told(16 * MIB),
        b"1" * (16 * MIB), b"2", "a"),
    Run("memory of 16 MiB, b fills the region", "sysinfo", memory_told(16 * MIB),
        b"1" * (10 * MIB), b"2" * (10 * MIB), "b"),
]


def total_of(a, b):
    """a + b for operands of ones and twos, a at least as long as b, with no carries."""
    return a[:len(a) - len(b)] + b"3" * len(b)


def expected(program, run):
    """What the run must write to standard output and standard error, and its status."""
    if not run.runs_out_in:
        total = total_of(run.a, run.b)
        return (session(run.a, run.b, total) if program == "bigadd" else total), b"", 0
    if program == "bigadd":
        # The prompts it got to: b's once a is read.
        prompts = PROMPT_A + PROMPT_B if run.runs_out_in == "b" else PROMPT_A
        return prompts, b"bigadd: not enough memory for the operands\n", 1
    return b"", b"digitadd: not enough memory for the operands\n", 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("executable")
    args = parser.parse_args()
    if reason := why_strace_cannot_trace():
        print(f"skipped: {reason}")
        return 77
    failed = 0
    with tempfile.TemporaryDirectory() as directory:
        log = os.path.join(directory, "log")
        for run in RUNS:
            done = subprocess.run(
                ["strace", "-f", "-qq", "-o", log, "-e", f"trace={run.call}", "-e",
                 run.inject, args.executable],
                input=run.a + b" " + run.b + b"\n", capture_output=True,
                env=traced_environment(), timeout=60, check=False)
            with open(log, encoding="utf-8", errors="replace") as f:
                injected = "(INJECTED" in f.read()
            out, error, status = expected(args.program, run)
            problems = []
            if not injected:
                problems.append(f"{run.call} was never called, so nothing was injected")
            if done.returncode != status:
                problems.append(f"exit status {done.returncode}, expected {status}")
            if done.stdout != out:
                problems.append(f"standard output differs: {len(done.stdout)} bytes of "
                                f"{len(out)}, ending {done.stdout[-40:]!r}")
            if done.stderr != error:
                problems.append(f"standard error {done.stderr[:200]!r}, expected {error!r}")
            failed += not tell(run.name, problems)
    print(f"{len(RUNS) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
