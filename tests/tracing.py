"""What the tests that run a program under strace share."""

import os
import subprocess


def traced_environment():
    """The environment for a program under strace: LeakSanitizer, in a sanitizer build,
    cannot work under ptrace, and would end every run with a fatal error of its own."""
    environment = dict(os.environ)
    options = environment.get("ASAN_OPTIONS", "")
    environment["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    return environment


def why_strace_cannot_trace():
    """None where strace traces here, else why not: the tests are then skipped."""
    try:
        subprocess.run(["strace", "-o", "/dev/null", "true"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except (OSError, subprocess.CalledProcessError) as error:
        return f"strace cannot trace here ({error})"
    return None
