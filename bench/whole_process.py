#!/usr/bin/env python3
"""Times whole runs of bigadd and digitadd on two random n-digit operands, standard input the
file itself or a pipe from cat, standard output /dev/null or a pipe to cat. Runs alternate
with yardsticks; the median, least and most wall time are reported, and the median's ratio
to each yardstick's: `cat FILE >/dev/null` (the floor: reading the input once) and, where
standard input is a pipe, `cat FILE | cat >/dev/null` too (a pipeline alone costs much more
than a lone cat).

With --wine the programs are Windows builds run as `wine PROG.exe` on one persistent
wineserver, and the yardstick is `wine plain_reader.exe` with the same standard input
(plain_reader.c beside this file, built with mingw-w64 unless --plain-reader is given).

Peak memory is the program's resident set size by GNU time (mapped file pages count), per
input byte beyond 4 MiB; under Wine it is the wine process's, Wine's own pages included, per
input byte beyond the plain reader's peak and 4 MiB.

With --pair A B, two commands (two builds of a program, or a program and cat) are timed in
turn, A B A B ..., on the same operands, standard input and output, --runs pairs of them; the
median of the pairs' ratios A/B is reported, with the least and the most: a drift of the
machine's speed falls on both runs of a pair alike."""

import argparse
import os
import random
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"
KINDS = ["file:null", "pipe:null", "file:pipe", "pipe:pipe"]


def make_input(path, n, seed):
    """Two random n-digit operands on lines of their own, written a block at a time."""
    generator = random.Random(seed)
    with open(path, "wb") as out:
        for _ in range(2):
            left = n
            while left:
                count = min(left, 1 << 20)
                out.write(bytes(generator.choices(b"0123456789", k=count)))
                left -= count
            out.write(b"\n")
    return os.path.getsize(path)


def shell_line(command, path, stdin_kind, stdout_kind):
    program = " ".join(shlex.quote(word) for word in command)
    source = shlex.quote(path)
    line = f"cat {source} | {program}" if stdin_kind == "pipe" else f"{program} <{source}"
    return line + (" | cat >/dev/null" if stdout_kind == "pipe" else " >/dev/null")


def run(command, path, stdin_kind, stdout_kind):
    """Wall time of one run of command, the pipes around it included. The whole pipeline is
    one shell command, so that each run starts one process from here: a child of a large
    Python process is slower to start."""
    start = time.perf_counter()
    done = subprocess.run(["sh", "-c", shell_line(command, path, stdin_kind, stdout_kind)],
                          check=False)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed on {path}")
    return wall


def peak(command, path, stdin_kind, stdout_kind):
    """The peak resident set size in bytes of command's process, as GNU time reports it, in a
    run of its own (not timed, as time's own start would count)."""
    with tempfile.NamedTemporaryFile() as report:
        run([TIME, "-f", "%M", "-o", report.name] + command, path, stdin_kind, stdout_kind)
        return int(report.read().split()[-1]) * 1024


def start_wine(prefix, log_path, persistence):
    """Makes the Wine prefix if need be and starts a wineserver for it, so that no run pays
    for starting one, with persistence its -p option: -p to run until stopped, -pN to go by
    itself N seconds after its last program. Says whether it started one that must be
    stopped: the prefix may have its own."""
    # No debug chatter on standard error, and no offer to install Mono or Gecko.
    os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    os.makedirs(prefix, exist_ok=True)
    # The server and the services that wineboot starts outlive these commands, so their output
    # goes to a file: a pipe would stay open.
    with open(log_path, "w+b") as log:
        quiet = {"stdin": subprocess.DEVNULL, "stdout": log, "stderr": log, "check": False}
        # Status 2: a server runs for this prefix already; it is left as it is.
        server = subprocess.run(["wineserver", persistence], **quiet).returncode
        started = server == 0 and persistence == "-p"
        if server not in (0, 2) or subprocess.run(["wineboot", "--init"], **quiet).returncode:
            if started:
                subprocess.run(["wineserver", "-k"], check=False)
            log.seek(0)
            sys.exit(f"Wine failed to start:\n{log.read().decode(errors='replace')}")
    return started


def build_plain_reader(directory):
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plain_reader.c")
    target = os.path.join(directory, "plain_reader.exe")
    subprocess.run(["i686-w64-mingw32-gcc", "-O2", "-o", target, source], check=True)
    return target


def comma_list(choices):
    """An argparse type: a comma-separated list, each item one of choices."""
    def parse(text):
        items = text.split(",")
        if any(item not in choices for item in items):
            raise argparse.ArgumentTypeError(f"{text}: each must be one of {', '.join(choices)}")
        return items
    return parse


def exponent_list(text):
    return [int(item) for item in text.split(",")]


def yardsticks(path, stdin_kind, reader):
    """The yardsticks for a run with this standard input, each a command and its input as
    run() takes them: the plain reader under Wine, else cat and, from a pipe, cat | cat."""
    if reader:
        return [(reader, path, stdin_kind)]
    lone = (["cat", path], os.devnull, "file")
    return [lone, (["cat"], path, "pipe")] if stdin_kind == "pipe" else [lone]


def measure(command, path, stdin_kind, stdout_kind, floors, runs, pause):
    """The program's wall times, and the median of each yardstick's, timed in alternation
    (A B A B ...) so that drift hits them all alike, each after a pause of pause seconds."""
    walls, floor_walls = [], [[] for _ in floors]
    for _ in range(runs):
        time.sleep(pause)
        walls.append(run(command, path, stdin_kind, stdout_kind))
        for times, (floor, source, floor_kind) in zip(floor_walls, floors):
            time.sleep(pause)
            times.append(run(floor, source, floor_kind, "null"))
    return walls, [statistics.median(times) for times in floor_walls]


def row(command, path, size, kind, reader, runs, pause, columns):
    """One line of the table for command on the input at path."""
    stdin_kind, stdout_kind = kind.split(":")
    floors = yardsticks(path, stdin_kind, reader)
    # The untimed peak runs come first and warm the caches for the timed ones.
    used = peak(command, path, stdin_kind, stdout_kind)
    base = (peak(reader, path, stdin_kind, "null") if reader else 0) + (4 << 20)
    walls, floor_medians = measure(command, path, stdin_kind, stdout_kind, floors, runs, pause)
    median = statistics.median(walls)
    ratios = "".join(f"{floor:10.4f} {median / floor:10.2f} " for floor in floor_medians)
    ratios += f"{'-':>10} {'-':>10} " * (columns - len(floor_medians))
    return (f"{stdin_kind:>6} {stdout_kind:>7} {median:9.4f} {min(walls):8.4f} "
            f"{max(walls):8.4f} {ratios}{used / 2**20:9.1f} {max(used - base, 0) / size:15.2f}")


def pair_row(first, second, path, kind, runs, pause):
    """One line of the table of --pair: the two commands timed in turn on the input at path."""
    stdin_kind, stdout_kind = kind.split(":")
    # Untimed runs first, which warm the caches for the timed ones and fail where a command does.
    for command in (first, second):
        run(command, path, stdin_kind, stdout_kind)
    walls = [[], []]
    for _ in range(runs):
        for times, command in zip(walls, (first, second)):
            time.sleep(pause)
            times.append(run(command, path, stdin_kind, stdout_kind))
    ratios = [a / b for a, b in zip(*walls)]
    return (f"{stdin_kind:>6} {stdout_kind:>7} {runs:>6} {statistics.median(walls[0]):9.4f} "
            f"{statistics.median(walls[1]):9.4f} {statistics.median(ratios):8.3f} "
            f"{min(ratios):8.3f} {max(ratios):8.3f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("bigadd", "digitadd"):
        parser.add_argument("--" + name, metavar="PATH", help="needed when --programs has it")
    parser.add_argument("--programs", type=comma_list(["bigadd", "digitadd"]), metavar="NAMES",
                        default=["bigadd", "digitadd"], help="default: bigadd,digitadd")
    parser.add_argument("--kinds", type=comma_list(KINDS), default=KINDS, metavar="KINDS",
                        help="STDIN:STDOUT pairs; default: " + ",".join(KINDS))
    parser.add_argument("--exponents", type=exponent_list, default=[3, 4, 5, 6, 7, 8],
                        metavar="LIST", help="n is 10^each; default: 3,4,5,6,7,8")
    parser.add_argument("--runs", type=int, default=7, help="timed runs of each; default: 7")
    parser.add_argument("--pause", type=float, default=0, metavar="SECONDS",
                        help="wait before each timed run, so that each is a run on its own "
                        "(a virtual machine may hand memory freed by the last back to its host "
                        "meanwhile); default: 0")
    parser.add_argument("--wine", action="store_true", help="the programs are Windows builds")
    parser.add_argument("--wine-prefix", metavar="DIR",
                        help="default: a scratch one; a wineserver already running for it is "
                        "used and left running, and one started for it goes by itself a minute "
                        "after its last program")
    parser.add_argument("--plain-reader", metavar="PATH", help="plain_reader.exe, if built")
    parser.add_argument("--pair", nargs=2, metavar=("A", "B"),
                        help="time commands A and B in turn instead, each a command line "
                        "(e.g. 'build/release/bigadd/bigadd' 'cat'), under Wine with --wine; "
                        "--runs is the number of pairs")
    args = parser.parse_args()
    if args.pair:
        return pair_main(args)
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: install GNU time (Debian's package time)")
    programs = {}
    for name in args.programs:
        if getattr(args, name) is None:
            sys.exit(f"--{name} is needed")
        programs[name] = (["wine"] if args.wine else []) + [getattr(args, name)]

    if args.wine:
        print("peak: the wine process's resident set size (GNU time), Wine's own pages "
              "included; beyond: per input byte, past the plain reader's peak and 4 MiB")
    else:
        print("peak: the program's resident set size (GNU time), mapped file pages included; "
              "beyond: per input byte, past 4 MiB")
    names = ["reader"] if args.wine else ["cat", "cat|cat"]
    print(f"{'n':>6} {'program':>9} {'stdin':>6} {'stdout':>7} {'median s':>9} {'min s':>8} "
          f"{'max s':>8} " + "".join(f"{name + ' s':>10} {'x ' + name:>10} " for name in names)
          + f"{'peak MiB':>9} {'beyond / input':>15}")
    with tempfile.TemporaryDirectory() as directory:
        started = False
        try:
            reader = None
            if args.wine:
                # A scratch prefix is this run's alone, and its server is stopped at the end; a
                # prefix given may be another run's too, which a stop would end the programs of.
                log = os.path.join(directory, "wine-start.log")
                if args.wine_prefix is None:
                    started = start_wine(os.path.join(directory, "wineprefix"), log, "-p")
                else:
                    started = start_wine(os.path.abspath(args.wine_prefix), log, "-p60")
                reader = ["wine", args.plain_reader or build_plain_reader(directory)]
            path = os.path.join(directory, "input")
            for exponent in args.exponents:
                size = make_input(path, 10**exponent, exponent)
                for name, command in programs.items():
                    for kind in args.kinds:
                        figures = row(command, path, size, kind, reader, args.runs, args.pause,
                                      len(names))
                        print(f"10^{exponent:<3} {name:>9} {figures}", flush=True)
        finally:
            if started:
                subprocess.run(["wineserver", "-k"], check=False)


def pair_main(args):
    """--pair: the two commands timed in turn, and the medians of their ratios."""
    first, second = ((["wine"] if args.wine else []) + shlex.split(command)
                     for command in args.pair)
    print(f"A: {shlex.join(first)}\nB: {shlex.join(second)}")
    print(f"{'n':>6} {'stdin':>6} {'stdout':>7} {'pairs':>6} {'A s':>9} {'B s':>9} "
          f"{'A/B':>8} {'min':>8} {'max':>8}")
    with tempfile.TemporaryDirectory() as directory:
        started = False
        try:
            if args.wine:
                log = os.path.join(directory, "wine-start.log")
                prefix = args.wine_prefix or os.path.join(directory, "wineprefix")
                started = start_wine(os.path.abspath(prefix), log,
                                     "-p" if args.wine_prefix is None else "-p60")
            path = os.path.join(directory, "input")
            for exponent in args.exponents:
                make_input(path, 10**exponent, exponent)
                for kind in args.kinds:
                    figures = pair_row(first, second, path, kind, args.runs, args.pause)
                    print(f"10^{exponent:<3} {figures}", flush=True)
        finally:
            if started:
                subprocess.run(["wineserver", "-k"], check=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
