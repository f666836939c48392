#!/usr/bin/env python3
"""The pieces both programs hold: each folder of the same name in bigadd/ and digitadd/ holds
the same files, byte for byte, so that a change made to one copy alone fails here."""
import filecmp
import pathlib
import sys

root = pathlib.Path(__file__).resolve().parent.parent
a = root / "bigadd"
b = root / "digitadd"


def files_under(folder):
    return {p.relative_to(folder) for p in folder.rglob("*") if p.is_file()}


def main():
    shared = sorted(d.name for d in a.iterdir() if d.is_dir() and (b / d.name).is_dir())
    if not shared:
        print("no folder of the same name in bigadd/ and digitadd/")
        return 1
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
