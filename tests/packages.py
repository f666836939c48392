#!/usr/bin/env python3
"""Installs the Debian package into a scratch root and unpacks the Windows zip, then runs the
installed programs on the example: 123 and 456 give 579. The Windows programs run under Wine,
in a Wine prefix of their own. Each package must hold the licence: the .deb as Debian's
machine-readable copyright file, the zip as a LICENSE.txt with CR LF line ends."""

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


def check_run(label, command, expected, environment=None):
    done = subprocess.run(command, input=EXAMPLE, capture_output=True, env=environment,
                          timeout=120, check=False)
    if done.stdout != expected or done.returncode != 0:
        print(f"FAIL {label}: status {done.returncode}, output {done.stdout!r}, "
              f"expected {expected!r}; standard error {done.stderr[:300]!r}")
        return False
    print(f"ok   {label}")
    return True


def check_deb(deb, directory):
    root = os.path.join(directory, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    ok = True
    for program, expected in EXPECTED.items():
        ok &= check_run(f"{program} from {os.path.basename(deb)}",
                        [os.path.join(root, "usr/bin", program)], expected)
        page = os.path.join(root, f"usr/share/man/man1/{program}.1.gz")
        with gzip.open(page) as f:
            if not f.read().startswith(b".TH " + program.upper().encode()):
                print(f"FAIL {page} is not {program}'s manual page")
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
    return ok


def check_zip(archive, directory):
    unpacked = os.path.join(directory, "zip")
    with zipfile.ZipFile(archive) as z:
        z.extractall(unpacked)
    top = os.path.join(unpacked, os.path.basename(archive)[:-len(".zip")])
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
            ok &= check_run(f"{program}.exe from {os.path.basename(archive)}",
                            ["wine", os.path.join(top, program + ".exe")],
                            expected.replace(b"\n", b"\r\n"), environment)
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
