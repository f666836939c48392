#!/usr/bin/env python3
"""The pieces both programs hold: each folder of the same name in bigadd/ and digitadd/ holds
the same files, byte for byte, so that a change made to one copy alone fails here. In a git
checkout the files git tracks are compared, so that a build's or an editor's leftovers count
for nothing; elsewhere (a tree unpacked from an archive) every file.

With --bring PROGRAM, the copies are made the same instead: each file of PROGRAM's shared
folders is copied over the other program's, and a file that only the other program has is
named, to be removed by hand."""
import argparse
import filecmp
import pathlib
import shutil
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
PROGRAMS = ("bigadd", "digitadd")


def files_under(folder):
    """The files below folder, relative to it: those git tracks, where it is a checkout."""
    try:
        listed = subprocess.run(["git", "ls-files", "--cached", "-z", "--", "."], cwd=folder,
                                capture_output=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return {p.relative_to(folder) for p in folder.rglob("*") if p.is_file()}
    names = [name for name in listed.stdout.decode().split("\0") if name]
    return {pathlib.Path(name) for name in names if (folder / name).is_file()}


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
    for line in differ:
        print(line)
    print(f"compared {', '.join(shared)}: {'differ' if differ else 'the same'}")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
