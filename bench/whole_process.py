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
machine's speed falls on both runs of a pair alike. B may be `cat` (it then reads the input as
the program does) or the two-pass reader (bench/two_pass_reader.cpp, built as
build/release/bench/two_pass_reader), which maps a file on standard input and reads every
byte twice at the widest width the processor has: the floor of a program that scans its
input before it writes; as 'PATH --adds' it also writes a's and b's bytes added byte to
byte, no carries, 64 KiB at a time: the floor of a program that scans and then writes its
sum. In the table, --two-pass-reader adds the reader as a yardstick where standard input is
the file.

With --writer-holds-file, this script holds the input file open for writing during each run
of the program (with --pair, of A; with --writer-holds-file both, of A and B), so that the
system will not hold it against writers for the program (a read lease is refused) and the
program takes the way it reads a file it cannot hold.
"""

import argparse
import contextlib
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


def run(command, path, stdin_kind, stdout_kind, writer=False):
    """Wall time of one run of command, the pipes around it included. The whole pipeline is
    one shell command, so that each run starts one process from here: a child of a large
    Python process is slower to start. With writer, the file is held open for writing by this
    process throughout, opened before the run starts and closed after it ends, neither timed."""
    held = os.open(path, os.O_WRONLY) if writer else None
    try:
        start = time.perf_counter()
        done = subprocess.run(["sh", "-c", shell_line(command, path, stdin_kind, stdout_kind)],
                              check=False)
        wall = time.perf_counter() - start
    finally:
        if held is not None:
            os.close(held)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed on {path}")
    return wall


def peak(command, path, stdin_kind, stdout_kind, writer=False):
    """The peak resident set size in bytes of command's process, as GNU time reports it, in a
    run of its own (not timed, as time's own start would count)."""
    with tempfile.NamedTemporaryFile() as report:
        run([TIME, "-f", "%M", "-o", report.name] + command, path, stdin_kind, stdout_kind,
            writer)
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


def yardsticks(path, stdin_kind, reader, two_pass):
    """The yardsticks for a run with this standard input, each a command and its input as
    run() takes them, or None where it does not apply: the plain reader under Wine, else cat,
    cat | cat from a pipe, and the two-pass reader, if given, from the file."""
    if reader:
        return [(reader, path, stdin_kind)]
    lone = (["cat", path], os.devnull, "file")
    floors = [lone, (["cat"], path, "pipe") if stdin_kind == "pipe" else None]
    if two_pass:
        floors.append((two_pass, path, "file") if stdin_kind == "file" else None)
    return floors


def measure(command, path, stdin_kind, stdout_kind, floors, runs, pause, writer):
    """The program's wall times, and the median of each yardstick's (None where there is
    none), timed in alternation (A B A B ...) so that drift hits them all alike, each after a
    pause of pause seconds."""
    walls, floor_walls = [], [[] for _ in floors]
    for _ in range(runs):
        time.sleep(pause)
        walls.append(run(command, path, stdin_kind, stdout_kind, writer))
        for times, floor in zip(floor_walls, floors):
            if floor:
                time.sleep(pause)
                times.append(run(floor[0], floor[1], floor[2], "null"))
    return walls, [statistics.median(times) if times else None for times in floor_walls]


def row(command, path, size, kind, reader, options, columns):
    """One line of the table for command on the input at path."""
    stdin_kind, stdout_kind = kind.split(":")
    floors = yardsticks(path, stdin_kind, reader, options.two_pass)
    writer = options.writer_holds_file
    # The untimed peak runs come first and warm the caches for the timed ones.
    used = peak(command, path, stdin_kind, stdout_kind, writer)
    base = (peak(reader, path, stdin_kind, "null") if reader else 0) + (4 << 20)
    walls, floor_medians = measure(command, path, stdin_kind, stdout_kind, floors,
                                   options.runs, options.pause, writer)
    median = statistics.median(walls)
    ratios = "".join(f"{floor:10.4f} {median / floor:10.2f} " if floor else
                     f"{'-':>10} {'-':>10} " for floor in floor_medians)
    ratios += f"{'-':>10} {'-':>10} " * (columns - len(floor_medians))
    return (f"{stdin_kind:>6} {stdout_kind:>7} {median:9.4f} {min(walls):8.4f} "
            f"{max(walls):8.4f} {ratios}{used / 2**20:9.1f} {max(used - base, 0) / size:15.2f}")


def pair_row(first, second, path, kind, runs, pause, writer):
    """One line of the table of --pair: the two commands timed in turn on the input at path,
    the file held open for writing during the first's runs where writer is 'A', and during
    both's where it is 'both'."""
    stdin_kind, stdout_kind = kind.split(":")
    holds = (writer is not None, writer == "both")
    # Untimed runs first, which warm the caches for the timed ones and fail where a command does.
    for command, held in zip((first, second), holds):
        run(command, path, stdin_kind, stdout_kind, held)
    walls = [[], []]
    for _ in range(runs):
        for times, command, held in zip(walls, (first, second), holds):
            time.sleep(pause)
            times.append(run(command, path, stdin_kind, stdout_kind, held))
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
                        "(e.g. 'build/release/bigadd/bigadd' 'cat', or the two-pass reader "
                        "as B), under Wine with --wine; --runs is the number of pairs")
    parser.add_argument("--two-pass-reader", dest="two_pass", metavar="PATH",
                        help="in the table, a yardstick too where standard input is the file: "
                        "the two-pass reader (build/release/bench/two_pass_reader)")
    parser.add_argument("--writer-holds-file", nargs="?", const="A", choices=("A", "both"),
                        help="hold the input file open for writing during each run of the "
                        "program (with --pair: of A, or of both A and B with 'both'), so that "
                        "the system will not hold it for the program against writers")
    args = parser.parse_args()
    if args.two_pass:
        args.two_pass = [args.two_pass]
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
    names = ["reader"] if args.wine else ["cat", "cat|cat"] + (["2pass"] if args.two_pass else [])
    print(f"{'n':>6} {'program':>9} {'stdin':>6} {'stdout':>7} {'median s':>9} {'min s':>8} "
          f"{'max s':>8} " + "".join(f"{name + ' s':>10} {'x ' + name:>10} " for name in names)
          + f"{'peak MiB':>9} {'beyond / input':>15}")
    with tempfile.TemporaryDirectory() as directory, wine_server(args, directory):
        reader = None
        if args.wine:
            reader = ["wine", args.plain_reader or build_plain_reader(directory)]
        path = os.path.join(directory, "input")
        for exponent in args.exponents:
            size = make_input(path, 10**exponent, exponent)
            for name, command in programs.items():
                for kind in args.kinds:
                    figures = row(command, path, size, kind, reader, args, len(names))
                    print(f"10^{exponent:<3} {name:>9} {figures}", flush=True)


@contextlib.contextmanager
def wine_server(args, directory):
    """With --wine, a running wineserver for the programs, stopped at the end where this
    started it. A scratch prefix is this run's alone, and its server is stopped at the end; a
    prefix given may be another run's too, which a stop would end the programs of."""
    started = False
    try:
        if args.wine:
            log = os.path.join(directory, "wine-start.log")
            if args.wine_prefix is None:
                started = start_wine(os.path.join(directory, "wineprefix"), log, "-p")
            else:
                started = start_wine(os.path.abspath(args.wine_prefix), log, "-p60")
        yield
    finally:
        if started:
            subprocess.run(["wineserver", "-k"], check=False)


def pair_main(args):
    """--pair: the two commands timed in turn, and the medians of their ratios."""
    first, second = ((["wine"] if args.wine else []) + shlex.split(command)
                     for command in args.pair)
    held = " (the file held open for writing by this script during its runs)"
    print(f"A: {shlex.join(first)}{held if args.writer_holds_file else ''}\n"
          f"B: {shlex.join(second)}{held if args.writer_holds_file == 'both' else ''}")
    print(f"{'n':>6} {'stdin':>6} {'stdout':>7} {'pairs':>6} {'A s':>9} {'B s':>9} "
          f"{'A/B':>8} {'min':>8} {'max':>8}")
    with tempfile.TemporaryDirectory() as directory, wine_server(args, directory):
        path = os.path.join(directory, "input")
        for exponent in args.exponents:
            make_input(path, 10**exponent, exponent)
            for kind in args.kinds:
                figures = pair_row(first, second, path, kind, args.runs, args.pause,
                                   args.writer_holds_file)
                print(f"10^{exponent:<3} {figures}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
