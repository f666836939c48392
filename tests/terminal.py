#!/usr/bin/env python3
"""Runs bigadd on a pseudo-terminal under a given locale, types 123, Enter, 456, Enter as a
person would, and checks the five lines that the screen then shows, prompts included, in the
terminal's character set; one whose character set cannot show them (the C locale's ASCII)
must get their GBK bytes unchanged. Exits 77 (skipped) when the locale cannot be had here."""

import argparse
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

PROMPT_TEXT = ["输入a:", "输入b:"]
TIMEOUT = 30.0
SKIPPED = 77
# Cursor and colour control sequences, which a console may interleave with the text.
CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r")


def screen_of(output):
    return CONTROL.sub(b"", output)


class Terminal:
    def __init__(self, command, environment):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execvpe(command[0], command, environment)
        self.output = b""

    def read(self, until=None):
        """Reads until the screen ends with until, or (until None) the program has ended."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            if until is not None and screen_of(self.output).endswith(until):
                return True
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:  # the other side closed: the program has ended
                chunk = b""
            if not chunk:
                return until is None
            self.output += chunk
        return False

    def type(self, keys):
        time.sleep(0.5)  # a person's pause, which also lets a console finish setting up
        os.write(self.fd, keys)

    def status(self):
        _, status = os.waitpid(self.pid, 0)
        return os.waitstatus_to_exitcode(status)


def make_locale(name, directory):
    """Builds the locale name (language.charset) into directory, as LOCPATH uses it."""
    language, charset = name.split(".")
    done = subprocess.run(["localedef", "-i", language, "-f", charset,
                           os.path.join(directory, name)], capture_output=True, check=False)
    return done.returncode in (0, 1) and os.path.isdir(os.path.join(directory, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--emulator", action="append", default=[])
    parser.add_argument("--line-end", help="ignored: a terminal shows lines, not their ends")
    parser.add_argument("--locale", required=True, help="LANG for the run, such as C.UTF-8")
    parser.add_argument("--generate", action="store_true",
                        help="build the locale with localedef first (for zh_CN.GBK)")
    parser.add_argument("executable")
    args = parser.parse_args()
    charset = args.locale.split(".")[1] if "." in args.locale else None

    environment = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    environment["LANG"] = args.locale
    with tempfile.TemporaryDirectory() as directory:
        if args.generate:
            if not make_locale(args.locale, directory):
                print(f"skipped: the locale {args.locale} cannot be generated here")
                return SKIPPED
            environment["LOCPATH"] = directory

        prompt_a, prompt_b = (text.encode(charset or "gbk") for text in PROMPT_TEXT)
        terminal = Terminal(args.emulator + [args.executable], environment)
        ok = terminal.read(until=prompt_a)
        if ok:
            terminal.type(b"123\r")
            ok = terminal.read(until=prompt_b)
        if ok:
            terminal.type(b"456\r")
            ok = terminal.read()
        status = terminal.status() if ok else None
        if not ok:
            os.kill(terminal.pid, 9)

    lines = screen_of(terminal.output).split(b"\n")
    expected = [prompt_a + b"123", prompt_b + b"456", b"a:123", b"b:456", b"a+b:579", b""]
    if lines != expected or status != 0:
        print(f"FAIL: the screen showed {lines!r} (status {status}),\n  expected {expected!r}")
        return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
