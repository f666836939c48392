"""What the tests that run a program under strace share."""

import os


def traced_environment():
    """The environment for a program under strace: LeakSanitizer, in a sanitizer build,
    cannot work under ptrace, and would end every run with a fatal error of its own."""
    environment = dict(os.environ)
    options = environment.get("ASAN_OPTIONS", "")
    environment["ASAN_OPTIONS"] = (options + ":" if options else "") + "detect_leaks=0"
    return environment
