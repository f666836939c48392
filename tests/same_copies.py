#!/usr/bin/env python3
"""The pieces both programs hold: each folder of the same name in bigadd/ and digitadd/ holds
the same files, byte for byte, so that a change made to one copy alone fails here. In a git
checkout the files git tracks are compared, so that a build's or an editor's leftovers count
for nothing; elsewhere (a tree unpacked from an archive) every file.

A shared folder stands alone, too: no file of it includes ("#include \"...\"") a file outside
it, so that the same bytes compile against the same headers in both programs and the
dependency runs one way, from the program to the folder. The one exception is the streamed
sum (streamed_sum/), which reads through the input's checked copies and writes through its
gate (input/) what the digits' kernels add (digits/), and may include those two folders.

With --bring PROGRAM, the copies are made the same instead: each file of PROGRAM's shared
folders is copied over the other program's, and a file that only the other program has is
named, to be removed by hand."""
import argparse
import filecmp
import pathlib
import re
import shutil
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
PROGRAMS = ("bigadd", "digitadd")
# The shared folders that a shared folder may include besides its own files.
MAY_INCLUDE = {"streamed_sum": ("input", "digits")}
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def files_under(folder):
    """The files below folder, relative to it: those git tracks, where it is a checkout."""
    try:
        listed = subprocess.run(["git", "ls-files", "--cached", "-z", "--", "."], cwd=folder,
                                capture_output=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return {p.relative_to(folder) for p in folder.rglob("*") if p.is_file()}
    names = [name for name in listed.stdout.decode().split("\0") if name]
    return {pathlib.Path(name) for name in names if (folder / name).is_file()}


def includes_outside(program, name):
    """Each quoted include in program's shared folder name that names a file outside it, other
    than one of the folders it may include: as the compiler looks, beside the including file
    first, then from the program's folder."""
    folder = (root / program / name).resolve()
    found = []
    for f in sorted(files_under(folder)):
        if f.suffix not in (".cpp", ".hpp", ".h"):
            continue
        lines = (folder / f).read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = QUOTED_INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            beside = ((folder / f).parent / target).resolve()
            if beside.is_file() and beside.is_relative_to(folder):
                continue
            through = (root / program / target).resolve()
            allowed = (name, *MAY_INCLUDE.get(name, ()))
            if (through.is_file() and through.parent != root / program
                    and through.relative_to(root / program).parts[0] in allowed):
                continue
            found.append(f'{program}/{name}/{f.as_posix()}:{number} includes "{target}", '
                         f"which is not in {name}/")
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bring", choices=PROGRAMS,
                        help="copy this program's shared folders over the other's")
    args = parser.parse_args()
    a, b = (root / program for program in PROGRAMS)
    shared = sorted(d.name for d in a.iterdir() if d.is_dir() and (b / d.name).is_dir())
    if not shared:
        print("no folder of the same name in bigadd/ and digitadd/")
        return 1
    if args.bring:
        source, target = (a, b) if args.bring == PROGRAMS[0] else (b, a)
        for name in shared:
            for f in sorted(files_under(source / name)):
                (target / name / f).parent.mkdir(parents=True, exist_ok=True)
                shutil.copyfile(source / name / f, target / name / f)
            for f in sorted(files_under(target / name) - files_under(source / name)):
                print(f"{target.name}/{name}/{f} has no copy in {source.name}/{name}/: "
                      "remove it if it should go")
    differ = []
    for name in shared:
        in_a = files_under(a / name)
        in_b = files_under(b / name)
        for f in sorted(in_a - in_b):
            differ.append(f"bigadd/{name}/{f} has no copy in digitadd/{name}/")
        for f in sorted(in_b - in_a):
            differ.append(f"digitadd/{name}/{f} has no copy in bigadd/{name}/")
        for f in sorted(in_a & in_b):
            if not filecmp.cmp(a / name / f, b / name / f, shallow=False):
                differ.append(f"bigadd/{name}/{f} and digitadd/{name}/{f} differ")
    outside = [line for program in PROGRAMS for name in shared
               for line in includes_outside(program, name)]
    for line in differ + outside:
        print(line)
    print(f"compared {', '.join(shared)}: {'differ' if differ else 'the same'}")
    print(f"includes of files outside a shared folder: {len(outside) or 'none'}")
    return 1 if differ or outside else 0


if __name__ == "__main__":
    sys.exit(main())
