#!/usr/bin/env python3
"""Runs the Windows build of bigadd or digitadd under Wine on a console (a pseudo-terminal,
which Wine gives one), standard input a file of two 4000-digit operands, and counts in Wine's
relay trace the writes that the program makes: a handful, the run's output written in blocks,
not one write a byte. Checks too that the screen shows exactly what the program writes:
bigadd's prompts, echoes and sum, digitadd's sum alone."""

import argparse
import os
import pty
import random
import re
import select
import sys
import tempfile
import time

TIMEOUT = 60.0
DIGITS = 4000
# bigadd's two prompts as wide characters and the run's 12 KB in a block or two, digitadd's
# 4 KB in a block; unbuffered, the C runtime wrote these bytes one at a time.
MOST_WRITES = 6
PROMPTS = "输入a:输入b:"
# Cursor and colour control sequences, which the console interleaves with the text.
CONTROL = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")
# A call into the system that writes a file or a console, and the thread that made it.
WRITE_CALL = re.compile(r"^([0-9a-f]+):Call [A-Za-z0-9_]+\.(WriteFile|WriteConsole[AW])\(")


def operands():
    """Two operands of DIGITS digits whose sum has one more: a carry out of the top."""
    generator = random.Random(4000)
    a = "9" + "".join(generator.choices("0123456789", k=DIGITS - 1))
    b = "8" + "".join(generator.choices("0123456789", k=DIGITS - 1))
    return a, b


def run_on_console(command, input_path, trace_path, environment):
    """Runs command on a pseudo-terminal with standard input from input_path and standard
    error (Wine's trace) into trace_path; gives what the terminal got and the exit status."""
    pid, fd = pty.fork()
    if pid == 0:
        os.dup2(os.open(input_path, os.O_RDONLY), 0)
        os.dup2(os.open(trace_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600), 2)
        os.execvpe(command[0], command, environment)
    output = b""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # the other side closed: the program has ended
            chunk = b""
        if not chunk:
            _, status = os.waitpid(pid, 0)
            os.close(fd)
            return output, os.waitstatus_to_exitcode(status)
        output += chunk
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
    return output, None


def screen_lines(output):
    """The lines that the screen shows, the last the one the cursor ends on: a carriage
    return writes over its row, and rows of the console's full width are one line wrapped."""
    rows = [[]]
    column = 0
    for piece in re.split(r"(\r|\n)", CONTROL.sub("", output.decode("utf-8", "replace"))):
        if piece == "\r":
            column = 0
        elif piece == "\n":
            rows.append([])
            column = 0
        else:
            row = rows[-1]
            for character in piece:
                if column < len(row):
                    row[column] = character
                else:
                    row.append(character)
                column += 1
    width = max(len(row) for row in rows)
    lines = [""]
    for row in rows:
        lines[-1] += "".join(row)
        if len(row) < width:
            lines.append("")
    return lines[:-1]


def expected_screen(program, a, b):
    """The lines that the screen should show, the last the one the cursor ends on."""
    total = str(int(a) + int(b))
    if program == "bigadd":
        return [PROMPTS + "a:" + a, "b:" + b, "a+b:" + total, ""]
    return [total]  # no line end: the cursor stays after the sum


def program_writes(trace):
    """The write calls that the program's thread made, as the console's own process makes
    writes of its own: the thread of the trace's first line, as the program's process starts
    first and then starts the console's."""
    lines = trace.splitlines()
    if not lines or ":" not in lines[0]:
        return []
    program_thread = lines[0].split(":")[0]
    calls = [m.groups() for m in map(WRITE_CALL.match, lines) if m]
    return [name for thread, name in calls if thread == program_thread]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", required=True, choices=["bigadd", "digitadd"])
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--line-end", help="ignored: a console shows lines, not their ends")
    parser.add_argument("executable")
    args = parser.parse_args()

    a, b = operands()
    expected = expected_screen(args.program, a, b)
    environment = dict(os.environ, WINEDEBUG="-all,+relay")
    with tempfile.TemporaryDirectory() as directory:
        input_path = os.path.join(directory, "operands.txt")
        trace_path = os.path.join(directory, "trace.txt")
        with open(input_path, "xb") as out:
            out.write(f"{a}\n{b}\n".encode())
        output, status = run_on_console(args.emulator + [args.executable], input_path,
                                        trace_path, environment)
        with open(trace_path, "rb") as trace_file:
            trace = trace_file.read().decode("latin-1")

    failures = []
    if status != 0:
        failures.append(f"the run ended with status {status}")
    lines = screen_lines(output)
    if lines != expected:
        failures.append(f"the screen showed {[line[:40] + '...' for line in lines]}")
    writes = program_writes(trace)
    if not writes:
        failures.append("the trace shows no write of the program's")
    elif args.program == "bigadd" and "WriteConsoleW" not in writes:
        failures.append("no prompt was written to the console as wide characters")
    if len(writes) > MOST_WRITES:
        failures.append(f"{len(writes)} writes, expected at most {MOST_WRITES}")
    if failures:
        print("FAIL: " + "; ".join(failures))
        return 1
    print(f"1 passed, 0 failed: {len(writes)} writes ({', '.join(writes)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
