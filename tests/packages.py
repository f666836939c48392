#!/usr/bin/env python3
"""Installs the Debian package into a scratch root and unpacks the Windows zip, then runs the
installed programs on the example: 123 and 456 give 579. The zip is unpacked and run as its
README.txt says: into a folder of its own named after it, as Explorer's Extract All does, and
each program typed by name at a Command Prompt in that folder (Wine's cmd, in a Wine prefix
of its own). Each package must hold the licence: the .deb as Debian's machine-readable
copyright file, the zip as a LICENSE.txt with CR LF line ends. Each must be of the newest
version that CHANGELOG.md lists, by the name the README gives it, and the .deb's changelog
must hold an entry for each of CHANGELOG.md's versions, with its day and its changes."""

import argparse
import datetime
import glob
import gzip
import os
import re
import subprocess
import sys
import tempfile
import zipfile

from session import session

EXAMPLE = b"123\n456\n"
LICENCE_WORDS = b"Permission is hereby granted, free of charge"
COPYRIGHT_FORMAT = b"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
EXPECTED = {"bigadd": session(b"123", b"456", b"579"), "digitadd": b"579"}


def check_run(label, command, expected, environment=None, directory=None):
    done = subprocess.run(command, input=EXAMPLE, capture_output=True, env=environment,
                          cwd=directory, timeout=120, check=False)
    if done.stdout != expected or done.returncode != 0:
        print(f"FAIL {label}: status {done.returncode}, output {done.stdout!r}, "
              f"expected {expected!r}; standard error {done.stderr[:300]!r}")
        return False
    print(f"ok   {label}")
    return True


def package_version(deb):
    return subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True, check=True,
                          text=True).stdout.strip()


SOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
HEADING = re.compile(r"## (\d+\.\d+\.\d+) \((\d{4}-\d\d-\d\d)\)$")


def changelog_versions():
    """CHANGELOG.md's versions, newest first: (version, day, changes), each change the words
    of one "- " item or paragraph of the version's section. A section whose heading names no
    version ("## Unreleased") is no version's."""
    versions = []
    changes = None  # the changes of the version whose section this is; None outside one
    ended = True  # whether the last change has ended, at a blank line
    with open(os.path.join(SOURCES, "CHANGELOG.md"), encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("#"):
                changes = None
                if heading := HEADING.fullmatch(line):
                    changes = []
                    versions.append((heading[1], heading[2], changes))
                ended = True
            elif changes is None:
                continue
            elif not line.strip():
                ended = True
            elif line.startswith("- ") or ended:
                changes.append(words_of(line.removeprefix("- ")))
                ended = False
            else:
                changes[-1] += words_of(line)
    return versions


def words_of(text):
    """The words of text, without the marks that set off code or quotes: the Debian changelog
    drops a code span's backticks or quotes it."""
    return text.replace("`", "").replace('"', "").split()


def release_date(version):
    """The day of CHANGELOG.md's section for version, "## 1.0.0 (2026-12-24)", or None."""
    return next((day for v, day, _ in changelog_versions() if v == version), None)


def newest_version():
    return changelog_versions()[0][0]


def named_in_readme(name):
    """Whether the README names a package file that begins with name (a .deb's name goes on
    with its machine's architecture)."""
    with open(os.path.join(SOURCES, "README.md"), encoding="utf-8") as f:
        return name in f.read()


def check_deb(deb, directory):
    root = os.path.join(directory, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    ok = True
    version = package_version(deb)
    # The manual pages' footer: the day CHANGELOG.md gives the version, the package and the
    # version.
    footer = f'1 {release_date(version)} "decimal-adders {version}" '.encode()
    for program, expected in EXPECTED.items():
        ok &= check_run(f"{program} from {os.path.basename(deb)}",
                        [os.path.join(root, "usr/bin", program)], expected)
        page = os.path.join(root, f"usr/share/man/man1/{program}.1.gz")
        with gzip.open(page) as f:
            title = f.readline()
        if not title.startswith(b".TH " + program.upper().encode() + b" "):
            print(f"FAIL {page} is not {program}'s manual page")
            ok = False
        elif not title[len(program) + 5:].startswith(footer):
            print(f"FAIL {page} begins {title!r}, not with a footer of {footer!r}")
            ok = False
    copyright_file = os.path.join(root, "usr/share/doc/decimal-adders/copyright")
    if not os.path.isfile(copyright_file):
        print(f"FAIL {deb} holds no /usr/share/doc/decimal-adders/copyright")
        return False
    with open(copyright_file, "rb") as f:
        text = f.read()
    if not text.startswith(COPYRIGHT_FORMAT) or b"\nLicense: Expat\n" not in text \
            or LICENCE_WORDS not in text:
        print(f"FAIL {copyright_file} is not the MIT (Expat) licence in Debian's copyright format")
        return False
    print(f"ok   copyright file in {os.path.basename(deb)}")
    ok &= check_names(deb, f"decimal-adders_{newest_version()}_")
    return check_changelog(deb, root) and ok


def debian_entries(text):
    """The entries of a Debian changelog: (version, day as Debian writes it, changes), each
    change the words of one "*" item."""
    entries = []
    for line in text.splitlines():
        if head := re.fullmatch(r"decimal-adders \((\S+)\) unstable; urgency=medium", line):
            entries.append([head[1], None, []])
        elif line.startswith("  * "):
            entries[-1][2].append(line[4:].split())
        elif line.startswith("    ") and entries and entries[-1][2]:
            entries[-1][2][-1] += line.split()
        elif trailer := re.fullmatch(r" -- .+ <.+>  (.+) 00:[0-5][0-9]:00 \+0000", line):
            entries[-1][1] = trailer[1]
        elif line:
            raise ValueError(f"not a line of a Debian changelog: {line!r}")
    return [tuple(entry) for entry in entries]


def debian_day(day):
    """A day (YYYY-MM-DD) as a Debian changelog writes it: "Thu, 24 Dec 2026"."""
    return datetime.date.fromisoformat(day).strftime("%a, %d %b %Y")


def check_changelog(deb, root):
    """The .deb's changelog, gzipped as Debian wants (-9, no name or time), holds an entry for
    each version that CHANGELOG.md lists, newest first, each with its day and changes, and the
    package is of the newest."""
    version = package_version(deb)
    newest = newest_version()
    if version != newest:
        print(f"FAIL {deb} is of version {version}, CHANGELOG.md's newest is {newest}")
        return False
    changelog = os.path.join(root, "usr/share/doc/decimal-adders/changelog.gz")
    if not os.path.isfile(changelog):
        print(f"FAIL {deb} holds no /usr/share/doc/decimal-adders/changelog.gz")
        return False
    with open(changelog, "rb") as f:
        header = f.read(10)
    # The gzip header: flags (no FNAME), the time (zero), 2 for the slowest compression.
    if header[3] != 0 or header[4:8] != bytes(4) or header[8] != 2:
        print(f"FAIL {changelog} is not compressed as gzip -9n does")
        return False
    with gzip.open(changelog) as f:
        text = f.read().decode("utf-8")
    try:
        entries = debian_entries(text)
    except ValueError as error:
        print(f"FAIL {changelog}: {error}")
        return False
    wanted = [(v, debian_day(day), [words_of(" ".join(c)) for c in changes])
              for v, day, changes in changelog_versions()]
    got = [(v, day, [words_of(" ".join(c)) for c in changes]) for v, day, changes in entries]
    if [v for v, _, _ in got] != [v for v, _, _ in wanted]:
        print(f"FAIL {changelog} has entries for {[v for v, _, _ in got]}, CHANGELOG.md "
              f"versions {[v for v, _, _ in wanted]}")
        return False
    ok = True
    for (v, day, changes), (_, wanted_day, wanted_changes) in zip(got, wanted):
        if day != wanted_day:
            print(f"FAIL {changelog} dates {v} {day}, CHANGELOG.md {wanted_day}")
            ok = False
        if changes != wanted_changes:
            print(f"FAIL {changelog}'s changes in {v} are not CHANGELOG.md's: "
                  f"{len(changes)} against {len(wanted_changes)}, the first that differs "
                  f"{next((c for c, w in zip(changes, wanted_changes) if c != w), None)}")
            ok = False
    too_long = [line for line in text.splitlines()
                if len(line) > 80 and not line.startswith(" -- ")]
    if too_long:
        print(f"FAIL {changelog} has lines over 80 columns: {too_long[0]!r}")
        ok = False
    if ok:
        print(f"ok   changelog in {os.path.basename(deb)}: CHANGELOG.md's versions "
              f"{', '.join(v for v, _, _ in got)}, their days and changes")
    return ok


def check_names(package, name):
    """The package is named for CHANGELOG.md's newest version, as the README names it."""
    if not os.path.basename(package).startswith(name):
        print(f"FAIL {package} is not named {name}..., for CHANGELOG.md's newest version")
        return False
    if not named_in_readme(name):
        print(f"FAIL README.md does not name the package {name}...")
        return False
    print(f"ok   {os.path.basename(package)} named for CHANGELOG.md's newest version, as in "
          "README.md")
    return True


def check_zip(archive, directory):
    if not check_names(archive, f"decimal-adders-{newest_version()}-win32.zip"):
        return False
    top = os.path.join(directory, os.path.basename(archive)[:-len(".zip")])
    with zipfile.ZipFile(archive) as z:
        nested = [name for name in z.namelist() if "/" in name or "\\" in name]
        if nested:
            print(f"FAIL {archive} holds {nested[0]}, not at its top as its README.txt says")
            return False
        z.extractall(top)
    if not os.path.isfile(os.path.join(top, "README.txt")):
        print(f"FAIL {archive} holds no README.txt at its top")
        return False
    licence = os.path.join(top, "LICENSE.txt")
    if not os.path.isfile(licence):
        print(f"FAIL {archive} holds no LICENSE.txt at its top")
        return False
    with open(licence, "rb") as f:
        text = f.read()
    if LICENCE_WORDS not in text or text.count(b"\n") != text.count(b"\r\n"):
        print(f"FAIL {licence} is not the MIT licence with CR LF line ends")
        return False
    print(f"ok   LICENSE.txt in {os.path.basename(archive)}")
    environment = dict(os.environ, WINEPREFIX=os.path.join(directory, "wineprefix"),
                       WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    subprocess.run(["wineboot", "--init"], env=environment, capture_output=True, check=True)
    ok = True
    try:
        for program, expected in EXPECTED.items():
            ok &= check_run(f"{program} typed at a Command Prompt in {os.path.basename(top)}",
                            ["wine", "cmd", "/c", program],
                            expected.replace(b"\n", b"\r\n"), environment, top)
    finally:
        subprocess.run(["wineserver", "--kill"], env=environment, check=False)
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--deb", default="build/release/decimal-adders_*.deb")
    parser.add_argument("--zip", default="build/windows-x86/decimal-adders-*-win32.zip")
    args = parser.parse_args()
    ok = True
    with tempfile.TemporaryDirectory() as directory:
        for pattern, check in ((args.deb, check_deb), (args.zip, check_zip)):
            found = glob.glob(pattern)
            if len(found) != 1:
                print(f"FAIL: {len(found)} packages match {pattern}, expected one")
                ok = False
                continue
            ok &= check(found[0], directory)
    print("packages work" if ok else "packages FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
