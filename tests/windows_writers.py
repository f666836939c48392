#!/usr/bin/env python3
"""The Windows build of bigadd or digitadd under Wine, its standard input a file of two long
operands that a Windows writer (file_writer.exe) goes at; under Wine only a Wine process meets
a file's share modes, so the writer is one.

--writer open: a writer that tries to open the file for writing during the run, while the
program is stopped in the middle of its output (standard output a pipe not read meanwhile).
Standard input opened by name, so that the program can hold it: by Wine's cmd (`cmd /c
"PROGRAM < FILE"`), and by shared_input.exe, which shares its own handle with writers, so
that the refusal there is the program's alone. The open must be refused with a sharing
violation, the output must then be the run's exact bytes with status 0, and once the run has
ended the same open must succeed. The build that never holds its input, run the second way,
must let the writer in: the refusal comes from the hold.

--writer view: a writer that maps the file writable before the run and keeps toggling one of
a's digits through the view. The program cannot hold the file then, and reads it through its
checked copies: from shared_input.exe's handle and from a file that the Unix side redirected,
which has no Windows name, standard output a pipe and a file in turn. Every run must write
the exact bytes of one version of the file (either digit) with status 0, or end with the
line saying that standard input changed, status 1, what it wrote before being the start of
one version's output. Wine's cmd cannot open the file for a run while the view is there
(its own handle keeps writers out, and the view is one): what it says is reported.

--writer linux: a Linux process's shared mapping, which no share mode binds: see
linux_writer."""

import argparse
import mmap
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from cases import digit_run
from versions import Version, changed_line, dirty_pages

# Far more output than a pipe holds, so that an unread pipe stops the run in the middle.
A = digit_run(3_000_000, 41)
B = digit_run(3_000_000 - 1234, 42)
CONTENTS = A + b"\n" + B + b"\n"
TOGGLED = len(A) // 2  # a digit in the middle of a
# How long the writer toggles; the runs go on while one more still fits in that time.
TOGGLE_SECONDS = 15
TIMEOUT = 120
LINE_ENDS = {"lf": b"\n", "crlf": b"\r\n"}
SHARING_VIOLATION = 2  # file_writer's status for ERROR_SHARING_VIOLATION


def output_of(program, contents, line_end):
    """What the program writes for a run on contents, its lines ended with line_end (only
    bigadd's output has line ends)."""
    return Version(program, contents).output.replace(b"\n", line_end)


class Wine:
    """Runs Windows programs under the emulator and names files as they see them."""

    def __init__(self, emulator, file_writer, shared_input):
        self.emulator = emulator
        self.file_writer = file_writer
        self.shared_input = shared_input
        self.paths = {}

    def path(self, unix_path):
        if unix_path not in self.paths:
            self.paths[unix_path] = self.windows_path(unix_path)
        return self.paths[unix_path]

    def windows_path(self, unix_path):
        done = subprocess.run(self.emulator + ["winepath", "-w", unix_path],
                              capture_output=True, check=True, timeout=TIMEOUT)
        return done.stdout.decode().strip()

    def try_open(self, windows_path):
        """file_writer's status and what it said for an open of the file for writing."""
        done = subprocess.run(self.emulator + [self.file_writer, "open", windows_path],
                              capture_output=True, timeout=TIMEOUT)
        return done.returncode, done.stdout.decode().strip()

    def command(self, route, executable, windows_input):
        """The command and working directory of a run whose standard input comes by route:
        Wine's cmd, shared_input.exe, or the Unix side (the caller redirects it)."""
        if route == "cmd":
            # Wine's cmd takes no quoted program name: the program is found in the working
            # directory.
            line = f"{os.path.basename(executable)} < {windows_input}"
            return self.emulator + ["cmd", "/c", line], os.path.dirname(executable)
        if route == "shared":
            return self.emulator + [self.shared_input, windows_input,
                                    self.path(executable)], None
        return self.emulator + [executable], None


def start(command, cwd, input_path, stdout, error):
    """Starts command, its Unix-side standard input input_path (else /dev/null)."""
    with open(input_path or os.devnull, "rb") as stdin:
        return subprocess.Popen(command, cwd=cwd, stdin=stdin, stdout=stdout, stderr=error)


def stopped_run(command, cwd, act):
    """Runs command, its standard output a pipe, which is not read once its first byte has
    come, so that the run stops in its output; calls act there; reads the rest. Whether the run
    was still going when act was done, its output, status and standard error."""
    with tempfile.TemporaryFile() as error:
        process = start(command, cwd, None, subprocess.PIPE, error)
        try:
            # The input is opened, mapped and held before the first prompt or digit.
            first = os.read(process.stdout.fileno(), 1)
            time.sleep(0.5)  # the pipe filled: the run stopped in its output
            running = process.poll() is None
            acted = act()
            running = running and process.poll() is None
            rest = process.stdout.read()
            status = process.wait(timeout=TIMEOUT)
        finally:
            if process.poll() is None:
                process.kill()
            process.stdout.close()
        error.seek(0)
        return running, acted, first + rest, status, error.read()


def writer_kept_out(args, wine, input_path, windows_input):
    failures = []
    notes = []
    expected = output_of(args.program, CONTENTS, LINE_ENDS[args.line_end])
    runs = [("cmd", args.executable, True), ("shared", args.executable, True),
            ("shared", args.in_region, False), ("cmd", args.in_region, None)]
    for route, executable, kept_out in runs:
        name = f"{os.path.basename(executable)} by {route}"
        command, cwd = wine.command(route, executable, windows_input)
        running, (status, said), got, run_status, run_error = stopped_run(
            command, cwd, lambda: wine.try_open(windows_input))
        if not running:
            failures.append(f"{name}: the run had ended when the writer tried")
        if kept_out is None:
            notes.append(f"{name}: the writer's open during the run: {said}")
        elif kept_out and status != SHARING_VIOLATION:
            failures.append(f"{name}: the writer's open during the run: {said}, "
                            "expected a sharing violation")
        elif not kept_out and status != 0:
            failures.append(f"{name}: the writer's open during the run: {said}, "
                            "expected it opened")
        if (run_status, run_error, got) != (0, b"", expected):
            failures.append(f"{name}: status {run_status}, standard error {run_error!r}, "
                            f"{len(got)} bytes, {'' if got == expected else 'not '}the run's")
        status, said = wine.try_open(windows_input)
        if status != 0:
            failures.append(f"{name}: the writer's open after the run: {said}")
    return failures, notes, len(runs)


def classify(got, status, error, versions, changed):
    """"old" or "new" for a run that wrote one version, "changed" for one that said so and
    wrote the start of a version; None for any other end."""
    if status == 0 and error == b"" and got in versions:
        return ("old", "new")[versions.index(got)]
    if status == 1 and error == changed and any(v.startswith(got) for v in versions):
        return "changed"
    return None


def writer_with_view(args, wine, input_path, windows_input):
    failures = []
    notes = []
    line_end = LINE_ENDS[args.line_end]
    digit = CONTENTS[TOGGLED]
    other = bytearray(CONTENTS)
    other[TOGGLED] = ord("0") + (digit - ord("0") + 5) % 10
    versions = [output_of(args.program, CONTENTS, line_end),
                output_of(args.program, bytes(other), line_end)]
    changed = changed_line(args.program, line_end)
    writer = subprocess.Popen(wine.emulator + [wine.file_writer, "toggle", windows_input,
                                               str(TOGGLED), str(TOGGLE_SECONDS)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    counts = {}
    try:
        said = writer.stdout.readline().strip()
        if said != b"view":
            writer.wait(timeout=TIMEOUT)
            return [f"the writer said {said!r}, not that it has its view"], notes, 0
        deadline = time.monotonic() + TOGGLE_SECONDS
        # Wine's cmd, once: it cannot open the file for the run while the view is there.
        command, cwd = wine.command("cmd", args.executable, windows_input)
        done = subprocess.run(command, cwd=cwd, capture_output=True, timeout=TIMEOUT)
        refused = done.stdout == b"" and done.stderr.startswith(b"Sharing violation.")
        outcome = classify(done.stdout, done.returncode, done.stderr, versions, changed)
        notes.append(f"by cmd: status {done.returncode}, standard error {done.stderr!r}, "
                     f"{len(done.stdout)} bytes"
                     + (" (cmd could not open the file)" if refused else f" ({outcome})"))
        if not refused and outcome is None:
            failures.append("the run by cmd: of no version")
        longest = 0.0
        ways = [(route, kind) for route in ("shared", "unix") for kind in ("pipe", "file")]
        runs = 0
        while runs < len(ways) or time.monotonic() + 2 * longest < deadline:
            route, kind = ways[runs % len(ways)]
            runs += 1
            command, cwd = wine.command(route, args.executable, windows_input)
            began = time.monotonic()
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as error:
                process = start(command, cwd, input_path if route == "unix" else None,
                                subprocess.PIPE if kind == "pipe" else out, error)
                if kind == "pipe":
                    got = process.communicate(timeout=TIMEOUT)[0]
                else:
                    process.wait(timeout=TIMEOUT)
                    out.seek(0)
                    got = out.read()
                error.seek(0)
                run_error = error.read()
            longest = max(longest, time.monotonic() - began)
            if writer.poll() is not None:
                notes.append(f"run {runs} ended after the writer")
            outcome = classify(got, process.returncode, run_error, versions, changed)
            key = f"{route}, stdout a {kind}: {outcome or 'of no version'}"
            counts[key] = counts.get(key, 0) + 1
            if outcome is None and len(failures) < 5:
                failures.append(f"run {runs} ({route}, stdout a {kind}): status "
                                f"{process.returncode}, standard error {run_error[:200]!r}, "
                                f"{len(got)} bytes, of no version")
        said = writer.communicate(timeout=TIMEOUT)[0].strip().decode()
    finally:
        if writer.poll() is None:
            writer.kill()
            writer.wait()
        writer.stdout.close()
    if writer.returncode != 0 or not re.fullmatch(r"\d+ toggles", said):
        failures.append(f"the writer ended with status {writer.returncode}: {said!r}")
    notes.append(f"the writer: {said}")
    notes += [f"{count} runs {key}" for key, count in sorted(counts.items())]
    with open(input_path, "rb") as source:
        if source.read() != CONTENTS:
            failures.append("the writer left the file changed")
    return failures, notes, sum(counts.values())


def linux_writer(args, wine, input_path, windows_input):
    """A Linux writer, this process, with the file mapped shared and writable and its pages
    dirtied before the run: Wine's share modes bind it not, so the program, whose input cmd
    opened and handed over, cannot trust its hold. While the run is stopped in its output (the
    pipe not read meanwhile), a digit of a already written and one of b not yet are changed
    through the mapping: the run must end with the line, after the start of the old version's
    output. Read where it lies, it would give bytes of no version with status 0."""
    line_end = LINE_ENDS[args.line_end]
    at_b = len(A) + 1 + len(B) - 10  # a low digit of b: summed last
    new = bytearray(CONTENTS)
    for at in (10, at_b):
        new[at] = ord("0") + (new[at] - ord("0") + 5) % 10
    versions = [output_of(args.program, CONTENTS, line_end),
                output_of(args.program, bytes(new), line_end)]
    held = os.open(input_path, os.O_RDWR)
    memory = mmap.mmap(held, len(CONTENTS), mmap.MAP_SHARED, mmap.PROT_READ | mmap.PROT_WRITE)
    try:
        dirty_pages(memory)
        command, cwd = wine.command("cmd", args.executable, windows_input)

        def change():
            memory[:] = bytes(new)

        running, _, got, status, run_error = stopped_run(command, cwd, change)
    finally:
        memory.close()
        os.close(held)
    outcome = classify(got, status, run_error, versions, changed_line(args.program, line_end))
    failures = [] if running else ["the run had ended when the writer wrote"]
    if outcome != "changed":
        failures.append(f"status {status}, standard error {run_error[:200]!r}, {len(got)} bytes: "
                        f"{outcome or 'of no version'}, not the line")
    return failures, [f"by cmd, a Linux writer's mapping: {outcome}"], 1


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("--writer", required=True, choices=["open", "view", "linux"])
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--line-end", choices=LINE_ENDS, default="crlf")
    parser.add_argument("--file-writer", required=True, help="file_writer.exe")
    parser.add_argument("--shared-input", required=True, help="shared_input.exe")
    parser.add_argument("--in-region", required=True,
                        help="the build of the program that reads a file as it comes, into a "
                        "region, and never maps it")
    parser.add_argument("executable")
    args = parser.parse_args()

    wine = Wine(args.emulator, args.file_writer, args.shared_input)
    directory = tempfile.mkdtemp()
    try:
        input_path = os.path.join(directory, "operands.txt")
        with open(input_path, "xb") as out:
            out.write(CONTENTS)
        windows_input = wine.path(input_path)
        if " " in windows_input:
            print(f"skipped: Wine's cmd here takes no quoted file name, and {windows_input} "
                  "has a space")
            return 77
        check = {"open": writer_kept_out, "view": writer_with_view,
                 "linux": linux_writer}[args.writer]
        failures, notes, runs = check(args, wine, input_path, windows_input)
    finally:
        shutil.rmtree(directory)
    for note in notes:
        print(note)
    if failures:
        print("FAIL: " + "; ".join(failures))
        return 1
    print(f"{runs} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
