#!/usr/bin/env python3
"""Installs the Debian package into a scratch root and unpacks the Windows zip, then runs the
installed programs on the example: 123 and 456 give 579. The zip is unpacked and run as its
README.txt says: into a folder of its own named after it, as Explorer's Extract All does, and
each program typed by name at a Command Prompt in that folder (Wine's cmd, in a Wine prefix
of its own). Each package must hold the licence: the .deb as Debian's machine-readable
copyright file, the zip as a LICENSE.txt with CR LF line ends."""

import argparse
import glob
import gzip
import os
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


def release_date(version):
    """The day of CHANGELOG.md's section for version, "## 1.0.0 (2026-12-24)", or None."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "CHANGELOG.md"),
              encoding="utf-8") as f:
        for line in f:
            if line.startswith(f"## {version} ("):
                return line.split("(", 1)[1].split(")", 1)[0]
    return None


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
    return check_changelog(deb, root) and ok


def check_changelog(deb, root):
    """The .deb's changelog, gzipped as Debian wants (-9, no name or time), begins with an entry
    for the package's version, and CHANGELOG.md has a section for that version too."""
    version = package_version(deb)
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
        first = f.readline()
    if not first.startswith(f"decimal-adders ({version}) ".encode()):
        print(f"FAIL {changelog} begins {first!r}, not with an entry for {version}")
        return False
    if release_date(version) is None:
        print(f"FAIL CHANGELOG.md has no section for {version}")
        return False
    print(f"ok   changelog of {version} in {os.path.basename(deb)} and CHANGELOG.md")
    return True


def check_zip(archive, directory):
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
